#pragma once
// What a carrier holds: a visible stack on its back laid out in a grid, and an invisible store
// whose goods fly into a point and vanish. The manager routes each good by its kind and keeps the
// kinds' counters. (The run's item bag is another thing: this is the outpost's.)
#include <memory>
#include <vector>

#include "kit/event.h"
#include "kit/helpers.h"
#include "kit/pickables.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace Pellacore::Tamblewick::Actors {
class IInteractor;
}

namespace Pellacore::Tamblewick::Inventory {

using Pickables::Pickable;
using Pickables::PickableDefinition;
using DefinitionPtr = std::shared_ptr<PickableDefinition>;

class InventoryBase {
 public:
  virtual ~InventoryBase() = default;

  platform::Handle<platform::Object> StackingPoint;
  float PickUpDuration = 0.3f;
  // Held goods, oldest first. A good freed behind the inventory's back reads as none and is
  // dropped at the next look.
  std::vector<platform::Handle<Pickable>> Pickables;
  Event<const DefinitionPtr&> PickableAdded;
  Event<const DefinitionPtr&> PickableRemoved;

  int Count();
  bool IsEmpty() { return Count() == 0; }
  bool CanTakePickable() { return !IsCapacityFull(); }
  void AddPickable(Pickable& p);
  void TakePickable(Pickable& p);
  Pickable* TryTakePickable(const DefinitionPtr& definition);
  bool ContainsPickable(const DefinitionPtr& definition);
  // One good drawn at random, taken only if it is sellable (no second draw).
  Pickable* TakeRandomSellablePickable(platform::Random& random);
  bool Holds(const Pickable& p) const;

  virtual void MovePickable(Pickable& p) = 0;
  virtual bool IsCapacityFull() = 0;
  virtual void OnPickableRemoving(size_t /*index*/) {}

 protected:
  void Prune();
};

class InventoryVisible : public InventoryBase {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Inventory.InventoryVisible";
  static void Describe(platform::TypeBuilder<InventoryVisible>& t);
  Helpers::RowColumnHeight _rowColumnHeight;

  void MovePickable(Pickable& p) override;
  bool IsCapacityFull() override { return Count() >= _rowColumnHeight.GetCapacity(); }
  // The goods above the one leaving each move to the place of their new index, so the stack
  // closes its gap even while some of them are still flying in.
  void OnPickableRemoving(size_t index) override;
};

class InventoryInvisible : public InventoryBase {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Inventory.InventoryInvisible";
  static void Describe(platform::TypeBuilder<InventoryInvisible>& t);
  int _capacity = 10;

  void MovePickable(Pickable& p) override;
  bool IsCapacityFull() override { return Count() >= _capacity; }
};

class InventoryManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Inventory.InventoryManager";
  static void Describe(platform::TypeBuilder<InventoryManager>& t);

  InventoryInvisible _inventoryInvisible;
  InventoryVisible _inventoryVisible;
  Actors::IInteractor* _interactor = nullptr;

  bool IsInteractable() const;
  void AddPickable(Pickable& p);
  bool CanTakePickable(const DefinitionPtr& definition);
  Pickable* TakePickable(const DefinitionPtr& definition);
  bool ContainsPickable(const DefinitionPtr& definition);
  Pickable* TakeRandomPickable();
  Pickable* TakeRandomVisiblePickable() { return _inventoryVisible.TakeRandomSellablePickable(engine().random()); }
  Pickable* TakeRandomInvisiblePickable() { return _inventoryInvisible.TakeRandomSellablePickable(engine().random()); }
  // How many goods of a kind both inventories hold.
  int CountOf(const DefinitionPtr& definition);
  InventoryBase& For(const DefinitionPtr& definition);

  void OnWake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<SubscriptionId> subs_;
};

}  // namespace Pellacore::Tamblewick::Inventory
