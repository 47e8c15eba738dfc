#pragma once
// Object pools: shared assets that hand out copies of a template's component and take them back,
// so that piles of goods, floating texts and flying icons do not make and destroy scene objects all
// the time. Idle objects wait deactivated, first in first out; the pool keeps up to MaxSize + 1 of
// them (an object returned while more than MaxSize wait is destroyed). The idle objects belong to
// the scene they were made in: a watcher object in that scene empties the queue when the scene goes.
//
//   auto pool = engine.assets().Load<TextPool>("Kit/Pools/FloatingText");
//   platform::Text3D* t = pool->TakeFromPool();   // active, where the template puts it
//   ...
//   pool->PutBackToPool(t);                        // deactivated; nothing else is reset
//
// A second return of an object that already waits is ignored, and an idle object freed by anyone
// else is skipped, so a taker never gets a destroyed object or one that someone else holds too.
#include <deque>
#include <memory>
#include <string>

#include "kit/event.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace platform {
class Text3D;
}

namespace Pellacore::Tamblewick::Pickables {
class Pickable;
class PickableDefinition;
}  // namespace Pellacore::Tamblewick::Pickables
namespace Pellacore::Tamblewick::Economy {
class AnimatedResourceEntity;
}

namespace Pellacore::Tamblewick::Pools {

// Raises Destroyed when its object goes (with its scene).
class PoolInformer : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Pools.PoolInformer";
  Event<> Destroyed;
  void OnDestroy() override { Destroyed.Raise(); }
};

namespace detail {
// The untyped part of every pool: the template, the watcher and the queue of idle objects.
class PoolBase : public platform::Asset {
 public:
  ~PoolBase() override;
  int MaxSize = 10;
  // The resource path of the template that new objects copy. Loaded when first needed: the
  // template's own component may refer back to an asset that refers to this pool.
  std::string Behaviour;

  size_t idleCount() const { return queue_.size(); }

 protected:
  template <class D>
  static void DescribePool(platform::TypeBuilder<D>& t) {
    t.Field("MaxSize", &PoolBase::MaxSize);
    t.Field("Behaviour", &PoolBase::Behaviour);
  }
  // An active object with a component of `type`: an idle one, or a new copy of the template.
  platform::Object* TakeObject();
  void PutBackObject(platform::Object* o);
  // The template's root, or none (with a log line) when the path has no template.
  platform::Object* TemplateRoot();

 private:
  void WatchScene(platform::Engine& e);
  std::deque<platform::Handle<platform::Object>> queue_;
  platform::Handle<PoolInformer> _poolInformer;
  SubscriptionId informerSub_ = 0;
};
}  // namespace detail

template <class T>
class ObjectPool : public detail::PoolBase {
 public:
  T* TakeFromPool() {
    platform::Object* o = TakeObject();
    return o ? o->GetComponent<T>() : nullptr;
  }
  void PutBackToPool(T* t) {
    if (t) PutBackObject(&t->object());
  }
  // The template's component.
  T* TemplateBehaviour() {
    platform::Object* root = TemplateRoot();
    return root ? root->GetComponent<T>() : nullptr;
  }
};

class PickablePool : public ObjectPool<Pickables::Pickable> {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Pools.PickablePool";
  static void Describe(platform::TypeBuilder<PickablePool>& t) { DescribePool(t); }
  // The kind of the template's good.
  std::shared_ptr<Pickables::PickableDefinition> PickableDefinition();
};

class TextPool : public ObjectPool<platform::Text3D> {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Pools.TextPool";
  static void Describe(platform::TypeBuilder<TextPool>& t) { DescribePool(t); }
};

class AnimatedResourceEntityPool : public ObjectPool<Economy::AnimatedResourceEntity> {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Pools.AnimatedResourceEntityPool";
  static void Describe(platform::TypeBuilder<AnimatedResourceEntityPool>& t) { DescribePool(t); }
};

}  // namespace Pellacore::Tamblewick::Pools
