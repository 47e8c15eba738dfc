/*
 * Keeps a carrier's goods in two stores and moves their scene objects into and out of place. The
 * manager picks a store from the good's definition; the store then changes its list, starts the
 * tweens and raises an event. Between OnEnable and OnDisable the manager listens to those events
 * and steps the kind's counter. A good's index in the list is also its place in the visible stack,
 * so the order of moving, inserting and erasing matters.
 */
#include "kit/inventory.h"

#include <algorithm>

#include "kit/interactor.h"
#include "platform/tween/tween.h"

namespace Pellacore::Tamblewick::Inventory {

namespace tw = platform::tween;

// Keeps the order of the remaining goods and raises no PickableRemoved for the dropped ones. Code
// that dereferences the handles runs this first, as they may read as none.
void InventoryBase::Prune() {
  std::erase_if(Pickables, [](const platform::Handle<Pickable>& h) { return !h || h->destroyed(); });
}

int InventoryBase::Count() {
  Prune();
  return static_cast<int>(Pickables.size());
}

// Compares addresses, so another good of the same kind does not count. It leaves the list unpruned
// and can therefore stay const.
bool InventoryBase::Holds(const Pickable& p) const {
  for (auto& h : Pickables)
    if (h.get() == &p) return true;
  return false;
}

void InventoryBase::AddPickable(Pickable& p) {
  Prune();
  // Must come before the push: the visible stack takes its current Count() as the new good's
  // index. With three goods held, the fourth flies to point 3. Capacity is not checked here, so
  // callers ask CanTakePickable first.
  MovePickable(p);
  Pickables.push_back(&p);
  PickableAdded.Raise(p.Definition());
}

void InventoryBase::TakePickable(Pickable& p) {
  Prune();
  auto it = std::find_if(Pickables.begin(), Pickables.end(), [&](auto& h) { return h.get() == &p; });
  if (it == Pickables.end()) return;
  // Runs while the list still has the old indexes, which the visible stack needs to work out the
  // new places.
  OnPickableRemoving(static_cast<size_t>(it - Pickables.begin()));
  Pickables.erase(it);
  p.object().SetParent(nullptr, true);
  // The invisible store deactivates goods once they arrive, so one that leaves has to be shown
  // again.
  p.object().SetActive(true);
  PickableRemoved.Raise(p.Definition());
}

Pickable* InventoryBase::TryTakePickable(const DefinitionPtr& definition) {
  Prune();
  // Searches from the end, so the newest good of the kind goes first and, in the visible stack,
  // fewer goods have to close the gap.
  for (size_t i = Pickables.size(); i-- > 0;)
    if (Pickables[i]->Definition() == definition) {
      // The raw pointer is kept because TakePickable erases the list entry it was read from.
      Pickable* p = Pickables[i].get();
      TakePickable(*p);
      return p;
    }
  return nullptr;
}

bool InventoryBase::ContainsPickable(const DefinitionPtr& definition) {
  Prune();
  return std::any_of(Pickables.begin(), Pickables.end(), [&](auto& h) { return h->Definition() == definition; });
}

Pickable* InventoryBase::TakeRandomSellablePickable(platform::Random& random) {
  // IsEmpty also prunes, so the index below is drawn among live goods and the list is not empty.
  if (IsEmpty()) return nullptr;
  Pickable* p = Pickables[static_cast<size_t>(random.Index(static_cast<int>(Pickables.size())))].get();
  if (!p->Definition() || !p->Definition()->Sellable) return nullptr;
  TakePickable(*p);
  return p;
}

void InventoryVisible::Describe(platform::TypeBuilder<InventoryVisible>& t) {
  t.Field("StackingPoint", &InventoryVisible::StackingPoint);
  t.Field("PickUpDuration", &InventoryVisible::PickUpDuration, 0.0f, 10.0f);
  t.Field("_rowColumnHeight", &InventoryVisible::_rowColumnHeight);
}

void InventoryVisible::MovePickable(Pickable& p) {
  const platform::Vec3 target = Helpers::TamblewickHelper::GetPoint(Count(), _rowColumnHeight);
  // Ends tweens left from an earlier move, which would pull the good elsewhere.
  tw::Kill(p.object());
  if (StackingPoint) p.object().SetParent(StackingPoint.get(), true);
  tw::LocalRotate(p.object(), {0, 0, 0}, PickUpDuration);
  tw::LocalMove(p.object(), target, PickUpDuration).SetEase(platform::Ease::OutCubic);
}

void InventoryVisible::OnPickableRemoving(size_t index) {
  // Taking index 1 of four sends the goods at 2 and 3 to points 1 and 2; index 0 stays put. Taking
  // the last one moves nothing.
  for (size_t i = index + 1; i < Pickables.size(); ++i) {
    platform::Object& o = Pickables[i]->object();
    tw::Kill(o);
    tw::LocalRotate(o, {0, 0, 0}, 0.1f);
    tw::LocalMove(o, Helpers::TamblewickHelper::GetPoint(static_cast<int>(i) - 1, _rowColumnHeight), 0.1f);
  }
}

void InventoryInvisible::Describe(platform::TypeBuilder<InventoryInvisible>& t) {
  t.Field("StackingPoint", &InventoryInvisible::StackingPoint);
  t.Field("PickUpDuration", &InventoryInvisible::PickUpDuration, 0.0f, 10.0f);
  t.Field("_capacity", &InventoryInvisible::_capacity, 0, 100000);
}

void InventoryInvisible::MovePickable(Pickable& p) {
  tw::Kill(p.object());
  if (StackingPoint) p.object().SetParent(StackingPoint.get(), true);
  tw::LocalRotate(p.object(), {0, 0, 0}, PickUpDuration);
  // The callback holds a handle instead of a pointer, because the good may be freed before the
  // flight ends.
  platform::Handle<Pickable> h(&p);
  tw::LocalMove(p.object(), {0, 0, 0}, PickUpDuration).SetEase(platform::Ease::OutCubic).OnComplete([this, h] {
    // A good taken while it flew in stays shown.
    if (h && Holds(*h)) h->object().SetActive(false);
  });
}

void InventoryManager::Describe(platform::TypeBuilder<InventoryManager>& t) {
  t.Field("_inventoryInvisible", &InventoryManager::_inventoryInvisible);
  t.Field("_inventoryVisible", &InventoryManager::_inventoryVisible);
}

void InventoryManager::OnWake() {
  // The first component that is an IInteractor decides; when there is none, one that always allows
  // interaction is added.
  for (auto* c : object().GetComponents<platform::Component>())
    if (auto* i = c->As<Actors::IInteractor>()) {
      _interactor = i;
      return;
    }
  _interactor = object().AddComponent<Actors::AlwaysEnableInteraction>();
}

void InventoryManager::OnEnable() {
  // Goods without a definition, or whose kind has no Variable, are held but not counted.
  auto add = [](const DefinitionPtr& d) {
    if (d && d->Variable) d->Variable->RuntimeValue(d->Variable->RuntimeValue() + 1);
  };
  auto remove = [](const DefinitionPtr& d) {
    if (d && d->Variable) d->Variable->RuntimeValue(d->Variable->RuntimeValue() - 1);
  };
  // OnDisable unsubscribes by position, so the order of these four ids must match the order there.
  subs_ = {_inventoryVisible.PickableAdded.Subscribe(add), _inventoryVisible.PickableRemoved.Subscribe(remove),
           _inventoryInvisible.PickableAdded.Subscribe(add), _inventoryInvisible.PickableRemoved.Subscribe(remove)};
}

void InventoryManager::OnDisable() {
  // Without a full set of subscriptions there is nothing to undo; clearing the ids afterwards
  // makes a second call harmless.
  if (subs_.size() == 4) {
    _inventoryVisible.PickableAdded.Unsubscribe(subs_[0]);
    _inventoryVisible.PickableRemoved.Unsubscribe(subs_[1]);
    _inventoryInvisible.PickableAdded.Unsubscribe(subs_[2]);
    _inventoryInvisible.PickableRemoved.Unsubscribe(subs_[3]);
  }
  subs_.clear();
}

bool InventoryManager::IsInteractable() const { return !_interactor || _interactor->IsInteractable(); }

// A good with no definition goes to the visible stack. Adding and taking both route through here,
// so they agree on the store as long as the kind's Visible flag does not change.
InventoryBase& InventoryManager::For(const DefinitionPtr& definition) {
  if (definition && !definition->Visible) return _inventoryInvisible;
  return _inventoryVisible;
}

void InventoryManager::AddPickable(Pickable& p) { For(p.Definition()).AddPickable(p); }

bool InventoryManager::CanTakePickable(const DefinitionPtr& definition) {
  return IsInteractable() && For(definition).CanTakePickable();
}

Pickable* InventoryManager::TakePickable(const DefinitionPtr& definition) {
  return For(definition).TryTakePickable(definition);
}

bool InventoryManager::ContainsPickable(const DefinitionPtr& definition) {
  return For(definition).ContainsPickable(definition);
}

int InventoryManager::CountOf(const DefinitionPtr& definition) {
  int n = 0;
  for (InventoryBase* inv :
       {static_cast<InventoryBase*>(&_inventoryVisible), static_cast<InventoryBase*>(&_inventoryInvisible)}) {
    // Called for its pruning alone; the loop below dereferences each handle.
    inv->Count();
    for (auto& h : inv->Pickables) n += h->Definition() == definition;
  }
  return n;
}

Pickable* InventoryManager::TakeRandomPickable() {
  const bool visible = !_inventoryVisible.IsEmpty(), invisible = !_inventoryInvisible.IsEmpty();
  if (!visible && !invisible) return nullptr;
  // The draw is between stores, not goods: with one visible good and nine invisible ones, each
  // store still gets about half the draws. The result can be null even then, when the drawn good
  // is not sellable.
  if (visible && invisible)
    return engine().random().Value() > 0.5f ? TakeRandomInvisiblePickable() : TakeRandomVisiblePickable();
  return visible ? TakeRandomVisiblePickable() : TakeRandomInvisiblePickable();
}

}  // namespace Pellacore::Tamblewick::Inventory
