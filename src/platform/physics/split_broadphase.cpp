/*
 * Sorts each proxy at creation into Bullet's own two trees or into the tree of its layer, and
 * marks the choice in the proxy's stage, by which later moves and removal find their way. A leaf
 * that is new or has changed is checked against the trees it may pair with, and the pairs go into
 * the one cache Bullet also uses. Ray, box and bounds queries ask Bullet's trees first and then
 * the kept-apart ones.
 */
#include "platform/physics/split_broadphase.h"

#include <bit>

namespace platform {

namespace {
// Pairs a moved leaf with the leaves of another tree; the pair cache applies the pair rules.
struct PairAdder : btDbvt::ICollide {
  btDbvtBroadphase& bp;
  explicit PairAdder(btDbvtBroadphase& b) : bp(b) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    auto* pa = static_cast<btBroadphaseProxy*>(a->data);
    auto* pb = static_cast<btBroadphaseProxy*>(b->data);
    // The cache returns the existing entry for a pair it already holds, so meeting the same leaf
    // again on a later move adds no duplicate.
    bp.m_paircache->addOverlappingPair(pa, pb);
    // Bullet's cleanup uses this count to decide how many cached pairs to recheck.
    ++bp.m_newpairs;
  }
};

struct ProxyVisitor : btDbvt::ICollide {
  btBroadphaseAabbCallback& callback;
  explicit ProxyVisitor(btBroadphaseAabbCallback& c) : callback(c) {}
  void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

// A layer kept apart: one bit, and its own bit not in its mask.
int ApartSet(int group, int mask) {
  const auto g = static_cast<uint32_t>(group);
  // Group 256 with a mask lacking that bit gives set 8; with the bit in the mask, or with no or
  // several group bits, the proxy goes to Bullet's trees.
  if (std::popcount(g) != 1 || (g & static_cast<uint32_t>(mask))) return -1;
  return std::countr_zero(g);
}
}  // namespace

SplitBroadphase::~SplitBroadphase() = default;

int SplitBroadphase::SetOf(const btBroadphaseProxy* proxy) {
  const int stage = static_cast<const btDbvtProxy*>(proxy)->stage;
  // Set 0 is stored as -1 and set 31 as -32, so a negative stage decodes to its set, and a stage
  // of 0 or more gives -1, meaning Bullet's trees.
  return stage < 0 ? -1 - stage : -1;
}

int SplitBroadphase::apartCount() const {
  int n = 0;
  for (const btDbvt& t : apart_) n += t.m_leaves;
  return n;
}

void SplitBroadphase::PairWithApart(btDbvtNode* leaf, int exceptSet) {
  // With sets 1 and 3 filled and 1 excepted, only bit 3 remains and one tree is walked. The loop
  // below clears the lowest bit each round.
  uint32_t sets = filled_ & ~(exceptSet < 0 ? 0u : 1u << exceptSet);
  if (!sets) return;
  PairAdder adder(*this);
  for (; sets; sets &= sets - 1) {
    btDbvt& tree = apart_[static_cast<size_t>(std::countr_zero(sets))];
    tree.collideTTpersistentStack(tree.m_root, leaf, adder);
  }
}

void SplitBroadphase::PairWithOthers(btDbvtNode* leaf, int ownSet) {
  PairAdder adder(*this);
  m_sets[FIXED_SET].collideTTpersistentStack(m_sets[FIXED_SET].m_root, leaf, adder);
  m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, leaf, adder);
  PairWithApart(leaf, ownSet);
}

btBroadphaseProxy* SplitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int group, int mask, btDispatcher* dispatcher) {
  const int set = ApartSet(group, mask);
  if (set < 0) {
    btBroadphaseProxy* proxy =
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    // Bullet has just paired the new proxy with its own two trees, and knows nothing of these.
    PairWithApart(static_cast<btDbvtProxy*>(proxy)->leaf, -1);
    return proxy;
  }
  // Allocated as Bullet does it, to match the explicit destructor call and btAlignedFree in
  // destroyProxy.
  void* mem = btAlignedAlloc(sizeof(btDbvtProxy), 16);
  auto* proxy = new (mem) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
  proxy->stage = -1 - set;
  proxy->m_uniqueId = ++m_gid;  // one count with Bullet's proxies: the pair cache hashes by it
  proxy->leaf = apart_[static_cast<size_t>(set)].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
  filled_ |= 1u << set;
  PairWithOthers(proxy->leaf, set);
  return proxy;
}

void SplitBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  const int set = SetOf(absproxy);
  // A kept-apart proxy must not reach Bullet's version, which would use the negative stage as an
  // index into its lists.
  if (set < 0) {
    btDbvtBroadphase::destroyProxy(absproxy, dispatcher);
    return;
  }
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  apart_[static_cast<size_t>(set)].remove(proxy->leaf);
  if (!apart_[static_cast<size_t>(set)].m_root) filled_ &= ~(1u << set);
  // The cached pairs point at the proxy, so they must go before its memory is freed.
  m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  proxy->~btDbvtProxy();
  btAlignedFree(proxy);
  m_needcleanup = true;
}

void SplitBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  const int set = SetOf(proxy);
  if (set < 0) {
    // Bullet pairs it with its own trees when its leaf changes; the kept-apart trees are ours.
    const btDbvtNode* before = proxy->leaf;
    // A copy, because Bullet may change the leaf's volume in place. If both leaf and volume are
    // unchanged, the pairs found earlier still hold and the search is skipped.
    const btDbvtVolume volume = before->volume;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    if (proxy->leaf != before || NotEqual(proxy->leaf->volume, volume)) PairWithApart(proxy->leaf, -1);
    return;
  }
  // As Bullet moves a leaf of its dynamic tree: kept while the new bounds stay inside the leaf's
  // margin, grown by the margin (and any velocity prediction) when they leave it.
  btDbvt& tree = apart_[static_cast<size_t>(set)];
  btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  bool moved = true;
  if (Intersect(proxy->leaf->volume, aabb)) {
    // Measured from the bounds of the previous call, so those may be overwritten only further
    // down. Each axis of the prediction is half the box's size times `m_prediction`, turned to the
    // side the box moved to.
    const btVector3 delta = aabbMin - proxy->m_aabbMin;
    btVector3 velocity((proxy->m_aabbMax - proxy->m_aabbMin) / 2 * m_prediction);
    for (int i = 0; i < 3; ++i)
      if (delta[i] < 0) velocity[i] = -velocity[i];
    moved = tree.update(proxy->leaf, aabb, velocity, gDbvtMargin);
  } else {
    // The box jumped clear of its old leaf, so it goes in without margin or prediction, and
    // `moved` stays true.
    tree.update(proxy->leaf, aabb);
  }
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  if (moved) {
    // Lets Bullet's next cleanup drop pairs whose leaves have parted; PairWithOthers only adds.
    m_needcleanup = true;
    PairWithOthers(proxy->leaf, set);
  }
}

void SplitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  // Bullet tends only its own trees. With 200 leaves and `m_dupdates` at 10, a tree gets 1 + 20 =
  // 21 passes; the 1 keeps small trees tended too.
  for (btDbvt& t : apart_)
    if (t.m_root) t.optimizeIncremental(1 + (t.m_leaves * m_dupdates) / 100);
}

// The trees share `rayStack_` as scratch space, so ray tests on one broadphase must not overlap in
// time.
void SplitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
  btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
  ProxyVisitor visit(rayCallback);
  for (btDbvt& t : apart_)
    if (t.m_root)
      t.rayTestInternal(t.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                        rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, visit);
}

void SplitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
  ProxyVisitor visit(callback);
  // Tested against leaf volumes, which may include the margin, so the callback can get proxies
  // lying slightly outside the box.
  const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (btDbvt& t : apart_)
    if (t.m_root) t.collideTV(t.m_root, bounds, visit);
}

void SplitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
  // A root's volume encloses its whole tree. When Bullet's trees are both empty it reports a point
  // at the origin, which then stays inside the result.
  for (const btDbvt& t : apart_)
    if (t.m_root) {
      aabbMin.setMin(t.m_root->volume.Mins());
      aabbMax.setMax(t.m_root->volume.Maxs());
    }
}

}  // namespace platform
