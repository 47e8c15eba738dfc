// Which pairs of the world meet, and the contact events of each step.
#include "platform/physics/physics_server.h"

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"
#include "platform/physics/physics_impl.h"

namespace platform {

namespace {

// Contacts closer than this count as touching; Bullet keeps points a little apart as well.
constexpr float kContactSlop = 0.01f;

// The smaller id goes into the high half, so both orders of a pair share one key: ids 7 and 3 give
// 3 in the high half and 7 in the low half. Sorting by key therefore sorts by the lower id first
// and the higher id second.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

Rigidbody* MovesWith(const Participant& p) { return p.kind == Participant::Static ? nullptr : p.rigidbody; }

// Which pairs the broadphase keeps: the rules in physics_server.h.
bool MayMeet(const Participant& a, const Participant& b) {
  Rigidbody* ra = MovesWith(a);
  Rigidbody* rb = MovesWith(b);
  // A trigger does not meet the body it rides on, nor another trigger that rides on the same body.
  if (ra && ra == rb) return false;
  // A trigger needs a body on at least one side, kinematic or dynamic. A trigger without a body
  // and a static collider make no pair.
  if (a.kind == Participant::Trigger || b.kind == Participant::Trigger) return ra || rb;
  // Between solids one side has to be dynamic, so a kinematic body makes no contacts with static
  // colliders or with other kinematic bodies.
  return a.dynamic || b.dynamic;
}

struct PairFilter : btOverlapFilterCallback {
  // The filter reads the ignore list as it stands at the moment a pair is tested. Pairs already in
  // the cache are not tested again by themselves, which is why ApplyIgnores makes a pass over
  // them.
  const PhysicsServer::Impl& impl;
  explicit PairFilter(const PhysicsServer::Impl& i) : impl(i) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // The layer matrix, as Bullet keeps it: each proxy's group is its layer bit.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = ParticipantOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = ParticipantOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // An object with no participant behind it is judged by the layer masks alone.
    if (!a || !b) return true;
    if (!MayMeet(*a, *b)) return false;
    return impl.ignored.empty() || !impl.Ignores(OwnerOf(*a), OwnerOf(*b));
  }
};

// Drops the pairs that the filter no longer keeps, with their contact points.
struct DropFiltered : btOverlapCallback {
  const btOverlapFilterCallback* filter;
  explicit DropFiltered(const btOverlapFilterCallback* f) : filter(f) {}
  bool processOverlap(btBroadphasePair& pair) override {
    // Returning true tells Bullet to remove the pair from the cache.
    return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
  }
};

// Each component hears by itself: one whose handler throws is logged and the rest still hear.
void SendTo(Object* target, const char* hook, std::vector<Handle<Component>>& scratch,
            const std::function<void(Component&)>& call) {
  if (!target || target->destroyed()) return;
  // The components are copied into handles before the first call, because a handler may add or
  // destroy components while the list is walked. One destroyed by an earlier handler is skipped,
  // and one added meanwhile does not hear this event.
  scratch.clear();
  for (auto& c : target->components()) scratch.emplace_back(c.get());
  for (auto& h : scratch)
    if (Component* c = h.get(); c && !c->destroyed()) Engine::Deliver(*c, hook, [&] { call(*c); });
}

// Whether any component of the object has a contact handler; objects without one get no events.
bool Hears(const Object* o) {
  if (!o) return false;
  for (auto& c : o->components())
    if (c->hearsContacts()) return true;
  return false;
}

// The solver has already changed a dynamic body's velocity by the time contacts are read, so the
// value saved as the step began is used instead. A kinematic body answers with Bullet's current
// velocity, and whatever is not a body counts as standing still.
Vec3 VelocityOf(const Participant& p) {
  if (p.kind != Participant::Body) return Vec3(0);
  return p.dynamic ? FromBt(p.stepVelocity) : FromBt(static_cast<const btRigidBody*>(p.co)->getLinearVelocity());
}

// The objects that hear about a collider's contacts: its own, and its body's if that is another.
std::pair<Object*, Object*> Hearers(Collider& c) {
  Object* own = &c.object();
  Rigidbody* rb = c.attachedRigidbody();
  // Null when the collider sits on the body's own object, so that one object does not get the same
  // event twice.
  Object* body = rb && &rb->object() != own ? &rb->object() : nullptr;
  return {own, body};
}
}  // namespace

void InstallPairRules(btDiscreteDynamicsWorld& world, std::unique_ptr<btOverlapFilterCallback>& filter,
                      const PhysicsServer::Impl& impl) {
  // The pair cache keeps only a raw pointer to the filter; ownership stays with the caller's
  // unique_ptr, which has to keep it alive while the cache tests pairs.
  filter = std::make_unique<PairFilter>(impl);
  world.getPairCache()->setOverlapFilterCallback(filter.get());
}

const Object* OwnerOf(const Participant& p) {
  Rigidbody* rb = MovesWith(p);
  return rb ? &rb->object() : p.object;
}

bool PhysicsServer::Impl::Ignores(const Object* a, const Object* b) const {
  for (const IgnoredPair& e : ignored)
    if (((e.pa == a && e.pb == b) || (e.pa == b && e.pb == a)) && e.a.get() == e.pa && e.b.get() == e.pb) return true;
  return false;
}

bool PhysicsServer::Impl::InWorld(const Object& o) const {
  if (auto* rb = o.GetComponent<Rigidbody>())
    if (Participant* p = BodyOf(*rb); p && p->inWorld) return true;
  // Only participants of the object's own colliders count. A child's collider that is a part of
  // its parent's body has no participant of its own, so the child does not count as in the world
  // through it.
  for (Collider* c : o.GetComponents<Collider>()) {
    auto it = colliders.find(c);
    if (it != colliders.end() && it->second.own && it->second.own->inWorld) return true;
  }
  return false;
}

void PhysicsServer::Impl::ApplyIgnores() {
  // An object's address may be taken by a new one once it is gone: its entries go first.
  std::erase_if(ignored, [](const IgnoredPair& e) { return e.a.get() != e.pa || e.b.get() != e.pb; });
  if (dropIgnored) {
    dropIgnored = false;
    // This pass asks the same filter that admits new pairs, so the two cannot disagree about which
    // pairs stay. It visits the whole cache, hence the flag that limits it to steps after a
    // change.
    DropFiltered drop(filter.get());
    world.getPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
  }
  if (!unignored.empty()) {
    auto again = std::move(unignored);
    unignored.clear();
    for (Participant* p : live) {
      const Object* owner = OwnerOf(*p);
      for (auto& h : again)
        if (h.get() == owner) {
          // The refresh destroys the proxy and creates a new one, which makes the broadphase look
          // for its pairs afresh. One refresh per participant is enough, however many entries name
          // its owner.
          world.refreshBroadphaseProxy(p->co);
          break;
        }
    }
  }
}

void PhysicsServer::Impl::ApplyLayerMatrix() {
  masksChanged = false;
  uint32_t gained[kLayerCount];
  bool selfLost[kLayerCount];
  bool anyLost = false, anyGained = false;
  for (int i = 0; i < kLayerCount; ++i) {
    // Bits that are set now and were not before. With applied 0110 and wanted 0101, gained is 0001
    // and the lost bits are 0010.
    gained[i] = layerMasks[i] & ~appliedMasks[i];
    selfLost[i] = (appliedMasks[i] & ~layerMasks[i] & LayerBit(i)) != 0;
    anyGained |= gained[i] != 0 || selfLost[i];
    anyLost |= (appliedMasks[i] & ~layerMasks[i]) != 0;
    appliedMasks[i] = layerMasks[i];
  }
  // The filter reads the masks from the proxies, so they have to be written before the pass below;
  // with the old masks in place it would keep the pairs that are now forbidden.
  for (Participant* p : live)
    if (btBroadphaseProxy* proxy = p->co->getBroadphaseHandle())
      proxy->m_collisionFilterMask = static_cast<int>(appliedMasks[p->layer]);
  if (anyLost) {
    DropFiltered drop(filter.get());
    world.getPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
  }
  // The broadphase finds pairs only as proxies move or join: ones that may meet now join again,
  // and a layer that meets itself again (or no longer) joins the broadphase tree that fits it.
  if (anyGained)
    for (Participant* p : live)
      if (gained[p->layer] || selfLost[p->layer]) world.refreshBroadphaseProxy(p->co);
}

void PhysicsServer::Impl::SetLayer(Participant& p, int layer) {
  // The layer indexes the mask table unchecked, so it must lie between 0 and kLayerCount - 1. It
  // is stored even when there is no proxy, since AddToWorld reads it later.
  p.layer = layer;
  if (btBroadphaseProxy* proxy = p.co->getBroadphaseHandle()) {
    // Group and mask come before the refresh because the new proxy takes both from the old one.
    // The applied masks are used, not the wanted ones, so that this proxy agrees with the others
    // until ApplyLayerMatrix runs.
    proxy->m_collisionFilterGroup = static_cast<int>(LayerBit(layer));
    proxy->m_collisionFilterMask = static_cast<int>(appliedMasks[layer]);
    world.refreshBroadphaseProxy(p.co);
  }
}

void PhysicsServer::Impl::ErasePair(std::unordered_map<uint64_t, ContactPair>::iterator& it) {
  ContactPair& cp = it->second;
  // The slot is cleared only if it still points at this pair, as another pair may have taken it
  // since. The caller's iterator is moved on to the next pair, so a loop must not advance it again
  // after this call.
  if (cp.manifold >= 0 && static_cast<size_t>(cp.manifold) < byManifold.size() &&
      byManifold[static_cast<size_t>(cp.manifold)] == &cp)
    byManifold[static_cast<size_t>(cp.manifold)] = nullptr;
  it = contactPairs.erase(it);
}

void PhysicsServer::Impl::DropForgottenPairs() {
  if (forgotten.empty()) return;
  // One sort, then two binary searches per pair. Trigger pairs hold collider ids and contact pairs
  // hold participant ids, but both kinds are drawn from the same counter, so one list serves both
  // without mix-ups.
  std::sort(forgotten.begin(), forgotten.end());
  auto gone = [&](uint32_t id) { return std::binary_search(forgotten.begin(), forgotten.end(), id); };
  std::erase_if(triggerPairs, [&](const auto& kv) { return gone(kv.second.ida) || gone(kv.second.idb); });
  // Contact pairs leave through ErasePair so that byManifold keeps no pointer to an erased one;
  // trigger pairs have no such entry.
  for (auto it = contactPairs.begin(); it != contactPairs.end();)
    if (gone(it->second.ida) || gone(it->second.idb)) ErasePair(it);
    else ++it;
  forgotten.clear();
}

void PhysicsServer::Impl::CollectAndDeliver() {
  const int64_t step = ++stats.steps;
  // This has to come before anything reads a pair: the pointers in a pair whose member left the
  // world may already dangle, and the exit events below would follow them.
  DropForgottenPairs();

  const int manifoldCount = dispatcher.getNumManifolds();
  if (byManifold.size() < static_cast<size_t>(manifoldCount)) byManifold.resize(static_cast<size_t>(manifoldCount));
  for (int i = 0; i < manifoldCount; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    // A manifold can exist while the shapes are merely near each other; without points there is no
    // touch.
    if (n == 0) continue;
    Participant* p0 = ParticipantOf(m->getBody0());
    Participant* p1 = ParticipantOf(m->getBody1());
    if (!p0 || !p1) continue;

    if (p0->kind == Participant::Trigger || p1->kind == Participant::Trigger) {
      for (int j = 0; j < n; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        // Triggers need a real touch or overlap, without the slop that solids get: a gap of 0.005
        // is a contact between solids but not yet an entry into a trigger.
        if (pt.getDistance() > 0) continue;
        Collider* c0 = p0->PartAt(pt.m_index0);
        Collider* c1 = p1->PartAt(pt.m_index1);
        if (!c0 || !c1) continue;
        // Trigger pairs go by collider, solid pairs by participant. A body with two parts inside
        // one trigger therefore makes two trigger pairs, while the same body resting on a floor
        // with both parts makes one contact pair.
        auto [it, fresh] = triggerPairs.try_emplace(PairKey(c0->pairId_, c1->pairId_));
        TriggerPair& tp = it->second;
        if (fresh) {
          tp.a = c0;
          tp.b = c1;
          tp.ida = c0->pairId_;
          tp.idb = c1->pairId_;
          tp.born = step;
        }
        tp.seen = step;
      }
      continue;
    }

    // A solid contact; pairs are kept with the lower id first. Only a pair's first step reads its
    // points, impulse and velocities: only its enter event carries them.
    const bool flip = p0->id > p1->id;
    Participant* a = flip ? p1 : p0;
    Participant* b = flip ? p0 : p1;
    ContactPair* cp = nullptr;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > kContactSlop) continue;
      if (!cp) {
        // The fast path: the slot's pair is taken only if its ids match, because Bullet may have
        // moved another manifold to this index since the last step. Otherwise the pair is looked
        // up by key.
        ContactPair* known = byManifold[static_cast<size_t>(i)];
        if (known && known->ida == a->id && known->idb == b->id) {
          cp = known;
        } else {
          auto [it, fresh] = contactPairs.try_emplace(PairKey(a->id, b->id));
          cp = &it->second;
          if (fresh) {
            cp->a = a;
            cp->b = b;
            cp->ida = a->id;
            cp->idb = b->id;
            cp->born = step;
          }
          // The pair gives up its old slot before it takes the new one, so at most one slot points
          // at it. ErasePair relies on that, as it clears a single slot.
          if (cp->manifold >= 0 && static_cast<size_t>(cp->manifold) < byManifold.size() &&
              byManifold[static_cast<size_t>(cp->manifold)] == cp)
            byManifold[static_cast<size_t>(cp->manifold)] = nullptr;
          cp->manifold = i;
          byManifold[static_cast<size_t>(i)] = cp;
        }
        // Set once per step, from the first manifold that touches. It is refreshed in later steps
        // too, so an exit event carries the value from the last step in contact.
        if (cp->seen != step) {
          cp->seen = step;
          cp->relativeVelocity = VelocityOf(*b) - VelocityOf(*a);
        }
        cp->SetColliders(a->PartAt(flip ? pt.m_index1 : pt.m_index0), b->PartAt(flip ? pt.m_index0 : pt.m_index1));
        // An older pair needs only its seen mark and colliders, so the rest of its points are
        // skipped.
        if (cp->born != step) break;
      }
      // Bullet's normal points from body 1 to body 0: the push on body 0.
      Vec3 normalOnA = FromBt(pt.m_normalWorldOnB) * (flip ? -1.0f : 1.0f);
      Vec3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
      cp->contacts.push_back({point, normalOnA});
      // Summed over the points of the first step: two points with normal (0, 1, 0) and impulses 3
      // and 2 give (0, 5, 0) on a.
      cp->impulse += normalOnA * pt.getAppliedImpulse();
    }
  }

  // Events go out pair by pair in the order of the pairs' keys: triggers, then contacts.
  struct Event {
    enum Kind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit } kind;
    uint64_t key;
    // Handles, because a handler that runs early in the delivery may destroy the target or
    // collider of an event still waiting.
    Handle<Object> target;
    Handle<Collider> other;
    Collision collision;
  };
  std::vector<Event> events;
  auto triggerEvents = [&](Event::Kind k, uint64_t key, const TriggerPair& tp) {
    Collider* a = tp.a;
    Collider* b = tp.b;
    auto [a0, a1] = Hearers(*a);
    auto [b0, b1] = Hearers(*b);
    for (Object* o : {a0, a1})
      if (Hears(o)) events.push_back({k, key, o, b, {}});
    for (Object* o : {b0, b1})
      if (Hears(o)) events.push_back({k, key, o, a, {}});
  };
  for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
    TriggerPair& tp = it->second;
    if (tp.seen == step) {
      triggerEvents(tp.born == step ? Event::TriggerEnter : Event::TriggerStay, it->first, tp);
      ++it;
    } else {
      // The exit events are built first, since they read the colliders from the entry that is
      // erased next.
      triggerEvents(Event::TriggerExit, it->first, tp);
      it = triggerPairs.erase(it);
    }
  }
  auto byKey = [](const Event& x, const Event& y) { return x.key < y.key; };
  // The maps are walked in hash order, so events are sorted by key. The sort is stable to keep the
  // hearers of one pair in the order they were pushed, and starting from an index keeps the
  // contacts behind the triggers.
  auto sortFrom = [&](size_t first) {
    if (!std::is_sorted(events.begin() + static_cast<long>(first), events.end(), byKey))
      std::stable_sort(events.begin() + static_cast<long>(first), events.end(), byKey);
  };
  sortFrom(0);
  const size_t contactsFrom = events.size();
  auto contactEvents = [&](Event::Kind k, uint64_t key, const ContactPair& cp) {
    Collider* ca = cp.colliderA.get();
    Collider* cb = cp.colliderB.get();
    Object* a0 = cp.a->object;
    Object* a1 = ca && &ca->object() != a0 ? &ca->object() : nullptr;
    Object* b0 = cp.b->object;
    Object* b1 = cb && &cb->object() != b0 ? &cb->object() : nullptr;
    const bool aHears = Hears(a0) || Hears(a1), bHears = Hears(b0) || Hears(b1);
    // Leaving here spares the two copies of the contact points when nobody would hear of them.
    if (!aHears && !bHears) return;
    // Each side gets the contact as seen from itself: an impulse of (0, 5, 0) on a becomes (0, -5,
    // 0) for b, and normals and relative velocity are turned round likewise.
    Collision forA, forB;
    forA.other = cp.b->object;
    forA.collider = cb;
    forA.contacts = cp.contacts;
    forA.relativeVelocity = cp.relativeVelocity;
    forA.impulse = cp.impulse;
    forB.other = cp.a->object;
    forB.collider = ca;
    forB.contacts = cp.contacts;
    for (auto& c : forB.contacts) c.normal = -c.normal;
    forB.relativeVelocity = -cp.relativeVelocity;
    forB.impulse = -cp.impulse;
    for (Object* o : {a0, a1})
      if (Hears(o)) events.push_back({k, key, o, cb, forA});
    for (Object* o : {b0, b1})
      if (Hears(o)) events.push_back({k, key, o, ca, forB});
  };
  for (auto it = contactPairs.begin(); it != contactPairs.end();) {
    ContactPair& cp = it->second;
    if (cp.seen == step) {
      if (cp.born == step) {
        contactEvents(Event::CollisionEnter, it->first, cp);
        // A pair may last for many steps, so its points are freed once the enter event has its
        // copy. An exit event therefore has no contacts and a zero impulse.
        cp.contacts.clear();
        cp.contacts.shrink_to_fit();
        cp.impulse = Vec3(0);
      }
      ++it;
    } else {
      contactEvents(Event::CollisionExit, it->first, cp);
      ErasePair(it);
    }
  }
  sortFrom(contactsFrom);
  stats.triggerPairs = static_cast<int>(triggerPairs.size());
  stats.broadphasePairs = world.getPairCache()->getNumOverlappingPairs();
  stats.contactPairs = static_cast<int>(contactPairs.size());

  std::vector<Handle<Component>> scratch;
  // Delivery starts after both maps have been walked. A handler that removes a collider or body
  // only adds ids to the forgotten list, so it cannot upset an iteration over the pairs.
  for (Event& e : events) {
    Object* target = e.target.get();
    switch (e.kind) {
      case Event::TriggerEnter:
      case Event::TriggerStay:
      case Event::TriggerExit: {
        Collider* other = e.other.get();
        // A trigger event is dropped if its other collider has gone; collision events hold their
        // data by value and still go out.
        if (!other) break;
        auto kind = e.kind;
        const char* hook = kind == Event::TriggerEnter  ? "OnTriggerEnter"
                           : kind == Event::TriggerStay ? "OnTriggerStay"
                                                        : "OnTriggerExit";
        SendTo(target, hook, scratch, [&](Component& c) {
          if (kind == Event::TriggerEnter) c.OnTriggerEnter(*other);
          else if (kind == Event::TriggerStay) c.OnTriggerStay(*other);
          else c.OnTriggerExit(*other);
        });
        break;
      }
      case Event::CollisionEnter:
        SendTo(target, "OnCollisionEnter", scratch, [&](Component& c) { c.OnCollisionEnter(e.collision); });
        break;
      case Event::CollisionExit:
        SendTo(target, "OnCollisionExit", scratch, [&](Component& c) { c.OnCollisionExit(e.collision); });
        break;
    }
  }
}

}  // namespace platform
