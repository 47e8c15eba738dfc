#pragma once
// Scene objects, their transforms and components, and weak handles to either.
//
// An object belongs to the engine that made it; the engine owns its memory and frees it at the end
// of the frame in which it was destroyed. Everything else refers to objects and components through
// Handle<T>, which reads as none once the target is gone, or through plain pointers that do not
// outlive the current frame.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Engine;
class Object;
class Component;
class Collider;
struct TypeInfo;
struct Collision;

// Every object and component (live ones, prototypes inside templates, those of every engine in the
// process) holds one slot of a process-wide table while it exists. A slot keeps a generation that
// goes up when its holder is freed, so a reference that remembers the slot and the generation
// reads as gone afterwards, even once the slot has been reused by a new holder, in any engine.
// The table is only touched from the main thread.
namespace detail {
struct HandleSlots {
  uint32_t* generation = nullptr;  // per slot
  uint32_t count = 0, capacity = 0;
  uint32_t* free = nullptr;  // released slots, reused last-in first
  uint32_t freeCount = 0, freeCapacity = 0;
};
// Constant-initialised and never freed, so that holders destroyed during static destruction
// still find it.
inline constinit HandleSlots g_handleSlots{};
uint32_t AcquireHandleSlot();
void ReleaseHandleSlot(uint32_t slot);
}  // namespace detail

// Whether one object or component still exists.
struct LifeRef {
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t slot = kNone;
  uint32_t generation = 0;
  bool alive() const { return slot != kNone && detail::g_handleSlots.generation[slot] == generation; }
  explicit operator bool() const { return slot != kNone; }
  void reset() { slot = kNone; }
};

class Tracked {
 public:
  Tracked() : slot_(detail::AcquireHandleSlot()) {}
  Tracked(const Tracked&) : Tracked() {}  // a copy is a new identity
  Tracked& operator=(const Tracked&) { return *this; }
  ~Tracked() { detail::ReleaseHandleSlot(slot_); }
  LifeRef lifeToken() const { return {slot_, detail::g_handleSlots.generation[slot_]}; }

 private:
  uint32_t slot_;
};

// A weak reference to an object or component: `get()` is null once the target has been freed.
// Copying one copies two words; resolving it reads one generation.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : ptr_(target) {
    if (target) life_ = target->lifeToken();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  T* get() const { return ptr_ && life_.alive() ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing a handle whose target is gone");
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() { *this = Handle(); }
  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  LifeRef life_;
};

// What the engine knows about a component's per-step hooks, so that components without them are
// never visited.
enum HookBits : uint8_t { kHookEveryFrame = 1, kHookAfterFrame = 2, kHookPhysicsStep = 4, kHookContacts = 8 };
// The engine's per-step lists, one per stepped hook: list k holds the components with hook bit
// 1 << k (kHookContacts is heard by the physics server, not stepped).
constexpr int kEveryFrameList = 0, kAfterFrameList = 1, kPhysicsStepList = 2, kHookLists = 3;

namespace detail {
// What one component type answers when it is searched for as another type, learnt on the first
// search: the standard cast walks the class tree and compares type names, and the UI's layout
// and the horde search components many thousands of times a frame. Main thread only, as above.
struct CastTable {
  static constexpr int32_t kUnknown = INT32_MIN, kNotA = INT32_MIN + 1;
  std::vector<int32_t> offsets;  // by searched-for type: kUnknown, kNotA, or the pointer adjustment
};
uint32_t NextCastTarget();
template <class T>
uint32_t CastTarget() {
  static const uint32_t id = NextCastTarget();
  return id;
}
// One table per dynamic type (keyed by its type_info, so a duplicate of one type in another
// library only learns twice).
CastTable* CastTableOf(const std::type_info& dynamicType);
}  // namespace detail

class Component : public Tracked {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  Engine& engine() const;
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyPending_; }

  // This component as a T (a type it derives from, such as a link interface), or null: what
  // dynamic_cast answers, at the cost of one table read after the first time.
  template <class T>
  T* As() {
    if constexpr (std::is_base_of_v<T, Component>) {
      return this;
    } else {
      if (!casts_) casts_ = detail::CastTableOf(typeid(*this));
      const uint32_t id = detail::CastTarget<std::remove_cv_t<T>>();
      auto& offsets = casts_->offsets;
      if (id >= offsets.size()) offsets.resize(id + 1, detail::CastTable::kUnknown);
      int32_t off = offsets[id];
      if (off == detail::CastTable::kUnknown) {
        T* t = dynamic_cast<T*>(this);
        off = t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this))
                : detail::CastTable::kNotA;
        offsets[id] = off;
      }
      return off == detail::CastTable::kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(this) + off);
    }
  }

  // Delayed and repeating calls of an operation registered by name, on game time.
  void Invoke(std::string_view operation, float delay);
  void InvokeRepeating(std::string_view operation, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking(std::string_view operation) const;

  // The lifecycle, in the order the engine calls it.
  virtual void OnWake() {}     // once, when first active
  virtual void OnEnable() {}   // each time it becomes active and enabled
  virtual void OnStart() {}    // once, before its first frame
  virtual void EveryFrame() {}
  virtual void AfterFrame() {}   // after every component's EveryFrame
  virtual void PhysicsStep() {}  // each fixed step
  virtual void OnDisable() {}
  virtual void OnDestroy() {}  // only for components that were woken

  // Sent to every active component when the application is sent to or back from the background.
  virtual void OnPause(bool /*paused*/) {}
  // Sent to every active component once, when the application ends (Engine::NotifyQuit).
  virtual void OnQuit() {}

  // Physics contacts, delivered after each physics step to the components of both objects.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  // Whether its type has any of the contact handlers above (physics builds no events for objects
  // where no component has one).
  bool hearsContacts() const { return hooks_ & kHookContacts; }

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  detail::CastTable* casts_ = nullptr;
  bool enabled_ = true;
  bool woken_ = false;
  bool started_ = false;
  bool running_ = false;  // counted as active and enabled, OnEnable has been sent
  bool startQueued_ = false;
  bool destroyPending_ = false;
  uint8_t hooks_ = 0;
  int slot_[kHookLists] = {-1, -1, -1};  // place in each of the engine's per-step lists
};

template <class T>
constexpr uint8_t HooksOf() {
  uint8_t bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::EveryFrame), void (Component::*)()>) bits |= kHookEveryFrame;
  if constexpr (!std::is_same_v<decltype(&T::AfterFrame), void (Component::*)()>) bits |= kHookAfterFrame;
  if constexpr (!std::is_same_v<decltype(&T::PhysicsStep), void (Component::*)()>) bits |= kHookPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
                !std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)> ||
                !std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)> ||
                !std::is_same_v<decltype(&T::OnCollisionExit), void (Component::*)(const Collision&)>)
    bits |= kHookContacts;
  return bits;
}

template <class T>
const TypeInfo& TypeOf();  // defined in reflect.h

class Object : public Tracked {
 public:
  Object(Engine* engine, std::string name);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  // The tag an object has until it is given one.
  static constexpr std::string_view kUntagged = "Untagged";

  std::string name;

  Engine& engine() const { return *engine_; }
  const std::string& tag() const { return tag_; }
  // A live object moves to its new tag in the engine's tag index at once.
  void SetTag(std::string tag);
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31
  // The object's place in its engine's creation order (the order of Engine::objects()), given when
  // it becomes live; 0 before.
  uint64_t creationSerial() const { return serial_; }
  // False for the prototypes inside templates and for a scene that is still loading.
  bool live() const { return live_; }
  bool destroyed() const { return destroyPending_; }
  // The name of the scene the object belongs to ("" for prototypes; surviving objects report the
  // scene they survive in).
  const std::string& sceneName() const;

  // Active flags.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeSelf_ && (!parent_ || parent_->activeInHierarchy()); }
  void SetActive(bool active);

  // Hierarchy.
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  Object* root();
  void SetParent(Object* parent, bool keepWorldPosition = true);
  int siblingIndex() const;
  // Child order is draw order for UI: the last child draws on top.
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Direct child by name, or a descendant by a path such as "popup/Button_Ok".
  Object* Find(std::string_view path) const;
  // First descendant (depth first, in child order) with the name.
  Object* FindDeep(std::string_view name) const;
  bool IsChildOf(const Object& ancestor) const;
  std::string Path() const;

  // Transform. Local values are stored; world values are composed through the parents.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++transformVersion_;
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = q;
    ++transformVersion_;
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    ++transformVersion_;
  }
  Vec3 localEulerAngles() const { return ToEulerDegrees(localRotation_); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerDegrees(degrees)); }
  // Changes whenever this object's local transform or its parent does (not when a parent moves):
  // for a root object, an unchanged version means an unchanged world transform.
  uint32_t transformVersion() const { return transformVersion_; }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetEulerAngles(Vec3 degrees) { SetRotation(EulerDegrees(degrees)); }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  void LookAt(Vec3 worldTarget, Vec3 up = {0, 1, 0});
  Mat4 localToWorld() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

  // Components.
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    Attach(std::move(c), TypeOf<T>());
    return raw;
  }
  Component* AddComponent(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = c->template As<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyPending_)
        if (auto* t = c->template As<T>()) out.push_back(t);
    return out;
  }
  // Depth first from this object; skips inactive objects unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Object* child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

 private:
  friend class Engine;
  friend class Component;
  friend class TagIndex;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Object* child : children_) child->CollectInChildren<T>(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c, const TypeInfo& type);

  Engine* engine_;
  std::string tag_{kUntagged};
  uint64_t serial_ = 0;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool live_ = false;
  bool destroyPending_ = false;
  bool tagIndexed_ = false;  // in the engine's tag index
  int sceneSlot_ = -1;  // index in the engine's scene table; -1 for prototypes
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint32_t transformVersion_ = 0;
};

// The view matrix of an eye at the object: maps its right, up and forward to view x, y and -z.
// Because content is authored with a left-handed view, this includes a mirror: the renderer
// flips its front-face winding. Shared by the cameras and the renderer.
Mat4 ViewMatrixOf(const Object& eye);

// What a physics contact reports; filled by the physics server.
struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0, 1, 0};
};
struct Collision {
  Handle<Object> other;
  Collider* collider = nullptr;  // the other object's collider
  std::vector<ContactPoint> contacts;
  Vec3 relativeVelocity{0};
  Vec3 impulse{0};
};

}  // namespace platform
