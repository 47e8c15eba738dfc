// Who is in the world: colliders and bodies joining and leaving, bodies' compound shapes and
// properties.
#include "platform/physics/physics_server.h"

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/vehicle.h"

namespace platform {

namespace {
// Turns a drag rate into the share of velocity that Bullet removes per second. Bullet scales
// velocity by (1 - damping) to the power of the time step, which with this formula equals
// exp(-drag * time). A drag of 1 gives about 0.63, and a negative drag counts as 0.
float DampingOf(float drag) { return std::clamp(1 - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }
}  // namespace

Collider* Participant::PartAt(int index) const {
  if (kind != Body) return collider;
  if (parts.empty()) return nullptr;
  // The child index matches the place in parts because RebuildBody adds the children in that order
  // and Attach appends new parts at the end. Without a compound the index may be a triangle's, so
  // the single part is returned whatever it says.
  if (compound && index >= 0 && index < static_cast<int>(parts.size())) return parts[static_cast<size_t>(index)];
  return parts.front();
}

Participant* PhysicsServer::Impl::BodyOf(const Rigidbody& rb) const {
  // An entry outlives Remove and goes only in Release, so a result that is not null does not mean
  // that the body is in the world.
  auto it = bodies.find(&rb);
  return it == bodies.end() ? nullptr : it->second.get();
}

Rigidbody* PhysicsServer::Impl::BodyFor(const Collider& c) const {
  // The search starts at the collider's own object and goes up, so the nearest registered body
  // wins. Bodies that are not registered are passed over.
  for (const Object* o = &c.object(); o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = comp->As<Rigidbody>(); rb && rb->registered_) return rb;
  return nullptr;
}

void PhysicsServer::Impl::AddToWorld(Participant& p) {
  if (p.inWorld) return;
  // The applied masks keep a newcomer in step with the proxies already there; ApplyLayerMatrix
  // later updates them together.
  const int group = static_cast<int>(LayerBit(p.layer)), mask = static_cast<int>(appliedMasks[p.layer]);
  if (p.kind == Participant::Body) world.addRigidBody(static_cast<btRigidBody*>(p.co), group, mask);
  else world.addCollisionObject(p.co, group, mask);
  p.inWorld = true;
  p.liveIndex = static_cast<int>(live.size());
  live.push_back(&p);
}

void PhysicsServer::Impl::RemoveFromWorld(Participant& p) {
  if (!p.inWorld) return;
  if (p.kind == Participant::Body) world.removeRigidBody(static_cast<btRigidBody*>(p.co));
  else world.removeCollisionObject(p.co);
  p.inWorld = false;
  // The last entry fills the gap, so removal needs no search but changes the order of the list.
  // With five entries, removing index 1 moves index 4 there. If the participant is itself the last
  // one, this still works because its index is set to -1 at the end.
  Participant* last = live.back();
  live[static_cast<size_t>(p.liveIndex)] = last;
  last->liveIndex = p.liveIndex;
  live.pop_back();
  p.liveIndex = -1;
}

void PhysicsServer::Impl::MarkDirty(Participant& p) {
  if (p.dirty) return;
  p.dirty = true;
  dirtyBodies.push_back(&p);
}

void PhysicsServer::Impl::Attach(Collider& c, ColliderRecord& rec) {
  // Cleared before any early return, so a collider that is left out or yields no shape is not
  // tried again at each flush.
  rec.pending = false;
  Rigidbody* rb = BodyFor(c);
  Vec3 scale = c.object().lossyScale();
  if (!c.isTrigger && rb) {
    // Not null here: BodyFor returns registered bodies only, and Add creates the participant
    // before it sets registered_.
    Participant* body = BodyOf(*rb);
    if (c.staticOnly() && !rb->isKinematic) {
      Log::Warning(c.object().Path() + ": a " + c.type().name + " cannot move with a dynamic Rigidbody; left out");
      rec.excluded = true;
      return;
    }
    rec.shape = c.MakeShape(scale, rec.meshData);
    if (!rec.shape) return;
    // Parts are only collected here. The compound is built once in Flush, so ten colliders joining
    // together cost one rebuild.
    body->parts.push_back(&c);
    rec.body = body;
    c.owner_ = body;
    MarkDirty(*body);
    return;
  }
  rec.shape = c.MakeShape(scale, rec.meshData);
  if (!rec.shape) return;
  auto p = std::make_unique<Participant>();
  p->kind = c.isTrigger ? Participant::Trigger : Participant::Static;
  p->id = nextId++;
  p->collider = &c;
  p->rigidbody = c.isTrigger ? rb : nullptr;
  p->object = &c.object();
  p->layerMasks = layerMasks;
  p->layer = std::clamp(c.object().layer(), 0, kLayerCount - 1);
  p->ownedObject = std::make_unique<btCollisionObject>();
  p->co = p->ownedObject.get();
  p->co->setCollisionShape(rec.shape.get());
  p->co->setUserPointer(p.get());
  p->co->setFriction(c.friction);
  p->co->setRestitution(c.bounciness);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger) {
    // No contact response means that overlaps are reported but push nothing. A trigger that rides
    // on a body is kinematic, since it moves.
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    // Bullet skips pairs in which both objects are inactive; a trigger kept awake goes on being
    // tested against sleeping bodies.
    p->co->setActivationState(DISABLE_DEACTIVATION);
  }
  p->co->setCollisionFlags(flags);
  // Shape, flags and transform are set before AddToWorld, because Bullet computes the proxy's
  // bounds as the object joins.
  p->co->setWorldTransform(FromMat(c.ShapeToWorld()));
  p->lastPosition = c.object().position();
  p->lastRotation = c.object().rotation();
  c.owner_ = p.get();
  AddToWorld(*p);
  rec.own = std::move(p);
}

void PhysicsServer::Impl::Detach(Collider& c, ColliderRecord& rec) {
  // The collider's pairs, and those of its own participant, end silently at the next step. For a
  // part, the body's id is not forgotten, so the body's contacts through other parts carry on
  // without a new enter event.
  ForgetPairsOf(c.pairId_);
  if (rec.own) {
    ForgetPairsOf(rec.own->id);
    RemoveFromWorld(*rec.own);
    rec.own.reset();
  }
  if (Participant* body = rec.body) {
    std::erase(body->parts, &c);
    rec.body = nullptr;
    RebuildBody(*body);  // now, so that the compound lets go of this shape
  }
  // The shape goes before the mesh data that it reads. The record itself stays: the caller either
  // erases it or marks it pending again.
  rec.shape.reset();
  rec.meshData.reset();
  rec.excluded = false;
  c.owner_ = nullptr;
}

void PhysicsServer::Impl::MarkSubtree(Rigidbody& rb) {
  for (Collider* c : rb.object().GetComponentsInChildren<Collider>(true)) {
    auto it = colliders.find(c);
    // A pending collider is already queued and will look for its body when it joins, so it must
    // not be queued twice.
    if (it == colliders.end() || it->second.pending) continue;
    Detach(*c, it->second);
    it->second.pending = true;
    pendingColliders.push_back(c);
  }
}

void ApplyBodyProperties(Participant& p, const btVector3& gravity) {
  Rigidbody& rb = *p.rigidbody;
  auto* body = static_cast<btRigidBody*>(p.co);
  p.dynamic = !rb.isKinematic;
  int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic) {
    // A mass of zero makes Bullet mark the body as static as well; the flags written further down
    // replace that with kinematic alone.
    body->setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    // The floor keeps a zero or negative mass from reaching Bullet, which would treat zero as
    // immovable.
    float m = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    const btCollisionShape* shape = body->getCollisionShape();
    if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(m, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * m);  // a point-like body still turns
    body->setMassProps(m, inertia);
    // The plain setter does not replace DISABLE_DEACTIVATION, so a body that was kinematic has to
    // be forced back, or it would stay awake for good.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  body->setCollisionFlags(flags);
  body->updateInertiaTensor();
  body->setDamping(DampingOf(rb.drag), DampingOf(rb.angularDrag));
  if (rb.useGravity && !rb.isKinematic) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    // Bullet takes an acceleration here and multiplies it by the body's mass, so this has to
    // follow setMassProps.
    body->setGravity(gravity);
  } else {
    // Without this flag addRigidBody would give the body the world's gravity again the next time
    // it joins.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  uint32_t k = rb.constraintBits();
  // Counts as frozen only when all three rotation bits are set.
  p.rotationFrozen = !rb.isKinematic && (k & kFreezeRotation) == kFreezeRotation;
  body->setLinearFactor(btVector3(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1, k & kFreezePositionZ ? 0 : 1));
  body->setAngularFactor(btVector3(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1, k & kFreezeRotationZ ? 0 : 1));
  // A body has a single friction and bounciness, so the first part decides for all of them.
  if (!p.parts.empty()) {
    body->setFriction(p.parts.front()->friction);
    body->setRestitution(p.parts.front()->bounciness);
  }
}

void PhysicsServer::Impl::RebuildBody(Participant& p) {
  // The body leaves the world before its shape changes, so that Bullet drops the pairs and contact
  // data it cached for the old one. The body keeps its id, so a contact found again at the next
  // step goes on as the same pair.
  if (p.inWorld) RemoveFromWorld(p);
  auto* body = static_cast<btRigidBody*>(p.co);
  // The old compound is held until the body points at its new shape.
  std::unique_ptr<btCollisionShape> old = std::move(p.ownShape);
  btCollisionShape* shape = &emptyShape;
  p.compound = false;
  // Scale is left out on purpose: MakeShape has already worked it into the shapes.
  Mat4 bodyToWorld = glm::translate(Mat4(1), p.object->position()) * glm::mat4_cast(p.object->rotation());
  Mat4 worldToBody = glm::inverse(bodyToWorld);
  auto localOf = [&](Collider* c) { return worldToBody * c->ShapeToWorld(); };
  auto shapeOf = [&](Collider* c) { return colliders.at(c).shape.get(); };
  bool single = p.parts.size() == 1;
  if (single) {
    Mat4 l = localOf(p.parts.front());
    // A lone shape is used directly only if it sits at the body's origin without rotation. The w
    // limit allows about 0.16 degrees, and the absolute value is taken because q and -q are the
    // same rotation. A collider offset by 0.5 becomes a compound with one child.
    single = glm::length(Vec3(l[3])) < 1e-5f && std::fabs(glm::quat_cast(glm::mat3(l)).w) > 1 - 1e-6f;
  }
  if (single) {
    shape = shapeOf(p.parts.front());
  } else if (!p.parts.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(p.parts.size()));
    for (Collider* c : p.parts) compound->addChildShape(FromMat(localOf(c)), shapeOf(c));
    shape = compound.get();
    p.ownShape = std::move(compound);
    p.compound = true;
  }
  body->setCollisionShape(shape);
  ApplyBodyProperties(p, world.getGravity());
  old.reset();
  // Remove clears registered_ before it detaches the parts, so the rebuilds that this causes do
  // not put the body back.
  if (p.rigidbody->registered_) AddToWorld(p);
}

void PhysicsServer::Impl::Flush() {
  // The order matters: attaching colliders marks bodies dirty, rebuilding puts those bodies into
  // the world, and a vehicle needs its chassis there.
  if (!pendingColliders.empty()) {
    // The list is moved out first, so a collider queued during the loop waits for the next flush
    // and does not disturb the iteration.
    auto pending = std::move(pendingColliders);
    pendingColliders.clear();
    for (Collider* c : pending) {
      auto it = colliders.find(c);
      if (it != colliders.end() && it->second.pending) Attach(*c, it->second);
    }
  }
  if (!dirtyBodies.empty()) {
    auto dirty = std::move(dirtyBodies);
    dirtyBodies.clear();
    for (Participant* p : dirty) {
      p->dirty = false;
      RebuildBody(*p);
    }
  }
  for (auto& v : vehicles) {
    if (v->vehicle || !v->controller->isActiveAndEnabled()) continue;
    auto* rb = v->controller->object().GetComponent<Rigidbody>();
    Participant* chassis = rb ? BodyOf(*rb) : nullptr;
    // A vehicle whose chassis is not ready is left unbuilt and tried again at the next flush.
    if (!chassis || !chassis->inWorld || !chassis->dynamic) continue;
    v->chassis = chassis;
    v->raycaster = MakeWheelRaycaster(world, *chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    v->vehicle = std::make_unique<btRaycastVehicle>(tuning, static_cast<btRigidBody*>(chassis->co), v->raycaster.get());
    // Axis indices for right, up and forward: x, y and z.
    v->vehicle->setCoordinateSystem(0, 1, 2);
    chassis->co->setActivationState(DISABLE_DEACTIVATION);
    v->controller->Build(*v);
    world.addAction(v->vehicle.get());
    v->parked = false;
    v->restSteps = 0;
  }
}

// ---- Registration ----

void PhysicsServer::Add(Collider& c) {
  if (c.registered_) return;
  c.registered_ = true;
  // Only the record is made here; the shape and the place in the world come with the next Flush.
  ColliderRecord& rec = impl_->colliders[&c];
  rec = ColliderRecord{};
  rec.id = impl_->nextId++;
  c.pairId_ = rec.id;
  impl_->pendingColliders.push_back(&c);
}

void PhysicsServer::Remove(Collider& c) {
  if (!c.registered_) return;
  c.registered_ = false;
  auto it = impl_->colliders.find(&c);
  if (it == impl_->colliders.end()) return;
  // Detach takes the participant out of the world, which has to happen before erasing the record
  // destroys it.
  impl_->Detach(c, it->second);
  impl_->colliders.erase(it);
  std::erase(impl_->pendingColliders, &c);
}

void PhysicsServer::Rebuild(Collider& c) {
  auto it = impl_->colliders.find(&c);
  if (!c.registered_ || it == impl_->colliders.end()) return;
  if (it->second.pending) return;  // it will be built from its fields when it joins
  // Detach comes before the new id, because it forgets the pairs under the id that the collider
  // still holds.
  impl_->Detach(c, it->second);
  // A new identity: its old pairs ended silently, new ones start with enter events.
  it->second.id = impl_->nextId++;
  c.pairId_ = it->second.id;
  it->second.pending = true;
  impl_->pendingColliders.push_back(&c);
}

void PhysicsServer::Add(Rigidbody& rb) {
  if (rb.registered_) return;
  Impl& m = *impl_;
  auto& slot = m.bodies[&rb];
  // The participant and its btRigidBody are made once and kept through Remove, so body_ stays
  // valid from the first Add until Release.
  if (!slot) {
    slot = std::make_unique<Participant>();
    Participant& p = *slot;
    p.kind = Participant::Body;
    p.rigidbody = &rb;
    p.object = &rb.object();
    p.layerMasks = m.layerMasks;
    p.motion = std::make_unique<ObjectMotionState>();
    p.motion->owner = &p;
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), p.motion.get(), &m.emptyShape);
    p.ownedBody = std::make_unique<btRigidBody>(info);
    p.co = p.ownedBody.get();
    p.co->setUserPointer(&p);
    rb.body_ = p.ownedBody.get();
  }
  Participant& p = *slot;
  // A new id each time, so that contacts from an earlier stay in the world are not carried on.
  p.id = m.nextId++;
  p.layer = std::clamp(rb.object().layer(), 0, kLayerCount - 1);
  rb.registered_ = true;
  Vec3 pos = rb.object().position();
  Quat rot = rb.object().rotation();
  btTransform t = ToBt(pos, rot);
  rb.body_->setWorldTransform(t);
  // World, interpolation and motion state transforms all get the same pose. Bullet derives a
  // kinematic body's velocity from the difference between them, so a stale one would look like a
  // sudden move.
  rb.body_->setInterpolationWorldTransform(t);
  p.motion->transform = t;
  p.lastPosition = pos;
  p.lastRotation = rot;
  // Colliders here and below now move with this body (or, for triggers, beside it).
  m.MarkSubtree(rb);
  // Needed even without colliders: the rebuild in Flush is what puts the body into the world.
  m.MarkDirty(p);
}

void PhysicsServer::Remove(Rigidbody& rb) {
  if (!rb.registered_) return;
  Impl& m = *impl_;
  // Cleared first, so that BodyFor passes this body over and RebuildBody leaves it out while the
  // parts are detached below.
  rb.registered_ = false;
  Participant* p = m.BodyOf(rb);
  if (!p) return;
  for (auto& v : m.vehicles)
    if (v->chassis == p && v->vehicle) {
      // The vehicle refers to the chassis and the raycaster, so it leaves the world and goes
      // before them. Its record stays, and Flush builds it again if the body returns.
      m.world.removeAction(v->vehicle.get());
      v->vehicle.reset();
      v->raycaster.reset();
      v->chassis = nullptr;
      v->controller->Unbuilt();
    }
  m.ForgetPairsOf(p->id);
  m.RemoveFromWorld(*p);
  if (p->dirty) {
    p->dirty = false;
    std::erase(m.dirtyBodies, p);
  }
  // Its parts, and the triggers that moved with it, find their new owners.
  std::vector<Collider*> moved = p->parts;
  for (Collider* c : rb.object().GetComponentsInChildren<Collider>(true)) {
    auto it = m.colliders.find(c);
    if (it != m.colliders.end() && it->second.own && it->second.own->rigidbody == &rb) moved.push_back(c);
  }
  for (Collider* c : moved) {
    auto it = m.colliders.find(c);
    if (it == m.colliders.end()) continue;
    m.Detach(*c, it->second);
    it->second.pending = true;
    m.pendingColliders.push_back(c);
  }
  p->parts.clear();
  // The body is pointed at the empty shape before its compound is destroyed.
  rb.body_->setCollisionShape(&m.emptyShape);
  p->ownShape.reset();
}

void PhysicsServer::Release(Rigidbody& rb) {
  Remove(rb);
  // Only here is the participant destroyed, and with it the btRigidBody; Remove has already taken
  // it out of the world.
  impl_->bodies.erase(&rb);
  rb.body_ = nullptr;
}

void PhysicsServer::Rebuild(Rigidbody& rb) {
  if (!rb.registered_) return;
  Remove(rb);
  Add(rb);
}

void PhysicsServer::UpdateProperties(Rigidbody& rb) {
  Participant* p = impl_->BodyOf(rb);
  // Applied in place: the shape is not rebuilt and the body keeps its id and its pairs.
  if (rb.registered_ && p) ApplyBodyProperties(*p, impl_->world.getGravity());
}

void PhysicsServer::Teleport(Rigidbody& rb, Vec3 position, Quat rotation) {
  // The object moves even if the body is not registered; the world is then given the pose read
  // back from the object.
  rb.object().SetPosition(position);
  rb.object().SetRotation(rotation);
  Participant* p = impl_->BodyOf(rb);
  if (rb.registered_ && p) impl_->Teleport(*p, rb.object().position(), rb.object().rotation());
}

void PhysicsServer::Add(VehicleController& v) {
  for (auto& r : impl_->vehicles)
    if (r->controller == &v) return;
  auto rec = std::make_unique<VehicleRecord>();
  rec->controller = &v;
  impl_->vehicles.push_back(std::move(rec));
}

void PhysicsServer::Remove(VehicleController& v) {
  auto& list = impl_->vehicles;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->controller == &v) {
      // The world holds a raw pointer to the vehicle, so the action is removed before the record
      // that owns it is erased.
      if (list[i]->vehicle) impl_->world.removeAction(list[i]->vehicle.get());
      v.Unbuilt();
      list.erase(list.begin() + static_cast<long>(i));
      return;
    }
}

}  // namespace platform
