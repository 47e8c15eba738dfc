/*
 * Hands out idle objects before copying the template, and queues returned ones for reuse. Each
 * take first makes sure a watcher exists in the scene; when that watcher is destroyed, the queue
 * is emptied.
 */
#include "kit/pools.h"

#include <algorithm>

#include "kit/pickables.h"
#include "platform/core/services.h"

namespace Pellacore::Tamblewick::Pools::detail {

using platform::Engine;
using platform::Handle;
using platform::Object;

// The subscribed callback captures this pool, so it must not outlive it.
PoolBase::~PoolBase() {
  if (_poolInformer && informerSub_) _poolInformer->Destroyed.Unsubscribe(informerSub_);
}

Object* PoolBase::TemplateRoot() {
  Engine& e = Engine::Current();
  auto t = e.assets().TryLoad<platform::Template>(Behaviour);
  // Covers both a template that fails to load and one without a root; the log line tells them
  // apart.
  if (!t || !t.asset->root()) {
    platform::Log::Error("the pool " + path + " has no template to copy: " + (t ? "it is empty" : t.Reason()));
    return nullptr;
  }
  return t.asset->root();
}

void PoolBase::WatchScene(Engine& e) {
  if (_poolInformer) return;
  Object* watcher = e.CreateObject("PoolInformer");
  _poolInformer = watcher->AddComponent<PoolInformer>();
  // The scene goes, and its idle objects with it: the next take makes new ones in the next scene.
  informerSub_ = _poolInformer->Destroyed.Subscribe([this] {
    // With the handle reset, the next take creates a new watcher.
    _poolInformer.reset();
    informerSub_ = 0;
    queue_.clear();
  });
}

Object* PoolBase::TakeObject() {
  Engine& e = Engine::Current();
  WatchScene(e);
  while (!queue_.empty()) {
    Handle<Object> h = queue_.front();
    queue_.pop_front();
    // One freed by anyone else (or on its way out) is never handed out.
    if (!h || h->destroyed()) continue;
    // Only activation is undone; position, scale and the rest are as they were on return.
    h->SetActive(true);
    return h.get();
  }
  Object* root = TemplateRoot();
  return root ? e.Instantiate(*root, root->localPosition(), root->localRotation()) : nullptr;
}

void PoolBase::PutBackObject(Object* o) {
  if (!o || o->destroyed()) return;
  if (std::any_of(queue_.begin(), queue_.end(), [o](const Handle<Object>& h) { return h.get() == o; })) {
    platform::Log::Warning("the pool " + path + " was given \"" + o->name + "\" back twice");
    return;
  }
  // With MaxSize 10, the eleventh idle object is still kept and the twelfth destroyed. A negative
  // MaxSize counts as 0, since the cast would turn it into a huge limit.
  if (queue_.size() > static_cast<size_t>(std::max(MaxSize, 0))) {
    o->engine().Destroy(o);
    return;
  }
  o->SetActive(false);
  queue_.push_back(o);
}

}  // namespace Pellacore::Tamblewick::Pools::detail

namespace Pellacore::Tamblewick::Pools {

std::shared_ptr<Pickables::PickableDefinition> PickablePool::PickableDefinition() {
  // Reads the template itself, so no object is taken or made.
  Pickables::Pickable* p = TemplateBehaviour();
  return p ? p->Definition() : nullptr;
}

}  // namespace Pellacore::Tamblewick::Pools
