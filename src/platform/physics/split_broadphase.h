#pragma once
// The world's broadphase: Bullet's two trees for everything, and a tree of its own for each layer
// that does not meet itself (the horde's). Such a layer's proxies never pair with each other, so
// one that moves asks only the other trees for its pairs, and a dense horde costs each of its
// members what a lone one costs. Only the physics module's own sources include this.
#include <btBulletCollisionCommon.h>

#include <array>

namespace platform {

class SplitBroadphase : public btDbvtBroadphase {
 public:
  SplitBroadphase() = default;
  ~SplitBroadphase() override;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;

  // The proxies kept apart in a layer's own tree, over all layers.
  int apartCount() const;

 private:
  static constexpr int kSets = 32;  // one per layer bit
  // Where a proxy kept apart lives: its stage holds -1 - its set, which Bullet's own stages never
  // use.
  static int SetOf(const btBroadphaseProxy* proxy);
  // Adds the pairs of a leaf whose bounds changed with every tree but its own.
  void PairWithOthers(btDbvtNode* leaf, int ownSet);
  void PairWithApart(btDbvtNode* leaf, int exceptSet);

  std::array<btDbvt, kSets> apart_;
  uint32_t filled_ = 0;  // the sets holding a proxy
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

}  // namespace platform
