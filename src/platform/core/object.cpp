/*
 * Keeps the scene's hierarchy, transforms and component switches, and the process-wide tables
 * behind weak handles and fast casts. A change of parent, active flag or enabled flag is recorded
 * here first; the engine is then told to activate or deactivate, but only for live objects that
 * are not being destroyed and whose effective state is affected. World transforms are composed
 * from local ones through the parents and cached, so the setters here that change a local value or
 * the parent also call Moved.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace platform {

// ---- Handle slots ----

namespace {
// Doubles a table, starting at 1024 entries. It moves raw bytes, so V must be trivially copyable,
// and the new tail is uninitialised: entries are written before they are read.
template <class V>
void Grow(V*& data, uint32_t& capacity) {
  uint32_t next = capacity ? capacity * 2 : 1024;
  auto* grown = static_cast<V*>(std::realloc(data, sizeof(V) * next));
  if (!grown) std::abort();
  data = grown;
  capacity = next;
}
}  // namespace

uint32_t detail::AcquireHandleSlot() {
  HandleSlots& t = g_handleSlots;
  // A reused slot keeps the generation its release gave it; resetting it to 0 would bring old
  // references back to life.
  if (t.freeCount) return t.free[--t.freeCount];
  if (t.count == t.capacity) Grow(t.generation, t.capacity);
  t.generation[t.count] = 0;
  return t.count++;
}

void detail::ReleaseHandleSlot(uint32_t slot) {
  HandleSlots& t = g_handleSlots;
  // If the holder of slot 5 had generation 0, the slot now has 1, so a LifeRef {5, 0} reads as
  // gone even when the next holder gets slot 5.
  ++t.generation[slot];
  if (t.freeCount == t.freeCapacity) Grow(t.free, t.freeCapacity);
  t.free[t.freeCount++] = slot;
}

// ---- Component casts ----

uint32_t detail::NextCastTarget() {
  // Ids are dense from 0, since they index each CastTable's offsets.
  static uint32_t next = 0;
  return next++;
}

detail::CastTable* detail::CastTableOf(const std::type_info& dynamicType) {
  // Never freed: components of every engine, and those destroyed during static destruction, keep
  // pointing at their table.
  static auto* tables = new std::unordered_map<const std::type_info*, std::unique_ptr<CastTable>>();
  auto& table = (*tables)[&dynamicType];
  // Held by pointer, so a table stays where it is when the map grows and the components' cached
  // pointers remain valid.
  if (!table) table = std::make_unique<CastTable>();
  return table.get();
}

// ---- Component ----

Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->live() && object_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  ++detail::g_hierarchyEpoch;
  // The flag is kept even where nothing can run yet, as on a prototype or under an inactive
  // parent.
  if (!object_ || !object_->live_ || destroyPending_ || !object_->activeInHierarchy()) return;
  if (on) object_->engine_->Activate(*this);
  else object_->engine_->Deactivate(*this);
}

void Component::Invoke(std::string_view op, float delay) { engine().Invoke(*this, op, delay); }
void Component::InvokeRepeating(std::string_view op, float delay, float rate) {
  engine().Invoke(*this, op, delay, rate > 0 ? rate : 0.0f);
}
void Component::CancelInvoke() { engine().CancelInvoke(*this); }
void Component::CancelInvoke(std::string_view op) { engine().CancelInvoke(*this, op); }
bool Component::IsInvoking(std::string_view op) const { return object_->engine().IsInvoking(*this, op); }

// ---- Object ----

Object::Object(Engine* engine, std::string n) : name(std::move(n)), engine_(engine) {}

Object::~Object() {
  // Components go first so that their destructors may still read the object.
  components_.clear();
}

void Object::SetTag(std::string t) {
  if (t == tag_) return;
  // Has to come before tag_ changes: Remove is given only the object, which must still carry the
  // tag it is filed under.
  if (tagIndexed_) engine_->tags_.Remove(*this);
  tag_ = std::move(t);
  if (live_) engine_->IndexTag(*this);
}

void Object::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

// Slot 0 holds the objects that survive scene changes and slot 1 the active scene; any other slot,
// such as a prototype's -1, gives the empty name.
const std::string& Object::sceneName() const {
  static const std::string none, surviving = "DontDestroyOnLoad";
  if (sceneSlot_ == 0) return surviving;
  if (sceneSlot_ == 1) return engine_->activeSceneName();
  return none;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Under an inactive parent the flag changes nothing in the hierarchy, so the engine is not
  // called.
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  activeSelf_ = active;
  if (!live_ || !parentActive || destroyPending_) return;
  if (active) engine_->ActivateObject(*this);
  else engine_->DeactivateObject(*this);
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void Object::SetParent(Object* parent, bool keepWorld) {
  // A descendant as parent would close a loop, and the walks up through parent_ would never end.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // World values and the active state depend on the parent, so they are read before the link
  // changes.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = activeInHierarchy();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  ++transformVersion_;
  Moved();
  ++detail::g_hierarchyEpoch;
  if (parent_) {
    parent_->children_.push_back(this);
    if (live_) sceneSlot_ = parent_->sceneSlot_;
  }
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    // Local scale is the old world scale divided by the new parent's, per axis: 6 under a parent
    // of 2 gives 3. An axis where the parent's scale is 0 cannot be divided and takes the world
    // value.
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    localScale_ = Vec3{ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    Moved();
  }
  bool nowActive = activeInHierarchy();
  if (live_ && !destroyPending_ && wasActive != nowActive) {
    if (nowActive) engine_->ActivateObject(*this);
    else engine_->DeactivateObject(*this);
  }
}

int Object::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Object::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  std::erase(s, this);
  // The index counts places after the object is taken out: moving a to 2 in a, b, c gives b, c, a.
  // Clamping lets SetAsLastSibling pass a huge index.
  size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
  s.insert(s.begin() + static_cast<long>(at), this);
}

// Walks one path part at a time from this object. Empty parts and "." are skipped, so "a//b"
// equals "a/b" and an empty path gives the object itself; ".." on a root gives null. Each step
// takes the first child of that name and never backtracks to a later namesake.
Object* Object::Find(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Object* next = nullptr;
    if (part == "..") next = at->parent_;
    else
      for (Object* c : at->children_)
        if (c->name == part && !c->destroyPending_) {
          next = c;
          break;
        }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Object*>(at);
}

Object* Object::FindDeep(std::string_view n) const {
  for (Object* c : children_) {
    if (c->name == n && !c->destroyPending_) return c;
    if (Object* d = c->FindDeep(n)) return d;
  }
  return nullptr;
}

// An object is not its own child, which is why SetParent tests for itself separately.
bool Object::IsChildOf(const Object& ancestor) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

// Starts with the root's name, whereas Find starts at the children, so the root's Find does not
// take this path as it is.
std::string Object::Path() const {
  return parent_ ? parent_->Path() + "/" + name : name;
}

void Object::ComposeWorld() const {
  // The same products, in the same order, as composing through the parents on every read: the
  // cache gives the very same numbers.
  Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1), localScale_);
  if (parent_) {
    const WorldTransform& p = parent_->World();
    world_.matrix = p.matrix * local;
    world_.position = Vec3(p.matrix * Vec4(localPosition_, 1));
    world_.rotation = p.rotation * localRotation_;
    // A plain product per axis: the skew that a rotated child gets from an unevenly scaled parent
    // is only in the matrix.
    world_.scale = p.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  worldStale_ = false;
}

// Descendants compose from this object's world values, so theirs go stale with it.
void Object::MarkSubtreeMoved() {
  worldStale_ = true;
  for (Object* c : children_) c->Moved();
}

void Object::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * Vec4(world, 1)) : world;
  ++transformVersion_;
  Moved();
}

void Object::SetRotation(Quat world) {
  // World is parent times local, so local is the parent's inverse times world, in that order.
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
  ++transformVersion_;
  Moved();
}

void Object::LookAt(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(dir) > 1e-6f) SetRotation(LookRotation(dir, up));
}

Vec3 Object::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
Vec3 Object::InverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1));
}

Mat4 ViewMatrixOf(const Object& o) {
  Vec3 eye = o.position(), r = o.right(), u = o.up(), f = o.forward();
  Mat4 v(1.0f);
  // Rows: right, up, -forward (column-major storage).
  for (int i = 0; i < 3; ++i) {
    v[i][0] = r[i];
    v[i][1] = u[i];
    v[i][2] = -f[i];
  }
  // These offsets bring the eye to the origin; a point 5 units ahead of it lands at z = -5.
  v[3][0] = -glm::dot(r, eye);
  v[3][1] = -glm::dot(u, eye);
  v[3][2] = glm::dot(f, eye);
  return v;
}

Component* Object::AddComponent(const TypeInfo& type) {
  if (type.kind != TypeKind::Component || !type.createComponent) return nullptr;
  auto c = type.createComponent();
  Component* raw = c.get();
  Attach(std::move(c), type);
  return raw;
}

void Object::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
  // The back pointers and hooks are set before Activate, because a component reaches its object
  // and engine through them. On an object that is not live or not active, the component is only
  // stored.
  c->object_ = this;
  c->type_ = &type;
  c->hooks_ = type.hooks;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  ++detail::g_hierarchyEpoch;
  if (live_ && !destroyPending_ && activeInHierarchy()) engine_->Activate(*raw);
}

}  // namespace platform
