/*
 * Runs the trigger areas where a carrier hands goods to a machine, collects goods from one or pays
 * towards a purchase, plus a tool sale and small effects for the player's presence. For goods and
 * money, entering only records the carrier; EveryFrame later does the transfer or starts the
 * payment. The two goods zones share the carrier list and find their machine once, in OnWake. A
 * pad moves in a cycle: entry arms a wait, the wait starts a count, the count spends step by step,
 * and a full price fires the event. OnStart replays saved purchases before anything new is paid.
 */
#include "kit/interactables.h"

#include <algorithm>
#include <string>

#include "kit/economy.h"
#include "kit/helpers.h"
#include "platform/core/services.h"
#include "platform/camera/camera.h"
#include "platform/fx/look_at.h"
#include "platform/fx/text3d.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/graphic.h"

namespace Pellacore::Tamblewick::Interactables {

using platform::Handle;

namespace {
// Looks on the collider's own object first, then on the body it is attached to, so a collider on a
// child object still leads to the carrier.
InventoryManager* CarrierOf(platform::Collider& other) {
  if (auto* m = other.object().GetComponent<InventoryManager>()) return m;
  if (auto* rb = other.attachedRigidbody()) return rb->object().GetComponent<InventoryManager>();
  return nullptr;
}
bool Gone(const Handle<InventoryManager>& h) { return !h || h->destroyed() || !h->isActiveAndEnabled(); }
template <class T>
T* FindOn(platform::Object* o) {
  // The first component that casts to T wins, so the order of components decides when an object
  // has several that do.
  if (!o) return nullptr;
  for (auto* c : o->GetComponents<platform::Component>())
    if (auto* t = c->As<T>()) return t;
  return nullptr;
}
}  // namespace

void CarrierZone::OnTriggerEnter(platform::Collider& other) {
  InventoryManager* m = CarrierOf(other);
  if (!m) return;
  // A carrier that enters again keeps its one transfer.
  for (auto& h : _carriers)
    if (h.get() == m) return;
  _carriers.push_back(m);
}

void CarrierZone::OnTriggerExit(platform::Collider& other) {
  InventoryManager* m = CarrierOf(other);
  if (!m) return;
  const size_t before = _carriers.size();
  // Empty handles are swept out along with the leaver. The size comparison then calls CarrierLeft
  // only when something was really removed.
  std::erase_if(_carriers, [&](auto& h) { return !h || h.get() == m; });
  if (_carriers.size() != before) CarrierLeft();
}

// Both goods zones call this first in their frame, so CarrierLeft has already run for lost
// carriers before any transfer is tried.
void CarrierZone::DropGone() {
  const size_t before = _carriers.size();
  std::erase_if(_carriers, Gone);
  if (_carriers.size() != before) CarrierLeft();
}

void InventoryCollectingZone::Describe(platform::TypeBuilder<InventoryCollectingZone>& t) {
  t.Field("_iCollectableByInventory", &InventoryCollectingZone::_iCollectableByInventory);
}

void InventoryCollectingZone::OnWake() {
  _inventoryCollector = FindOn<IInventoryCollector>(_iCollectableByInventory.get());
  if (!_inventoryCollector) {
    platform::Log::Error("Inventory Collector not found. (" + object().name + ")");
    return;
  }
  // The interval is read once here; a collector that changes it later is not noticed.
  _collectingIntervalInSeconds = _inventoryCollector->CollectingFromInventoryInterval();
}

void InventoryCollectingZone::EveryFrame() {
  DropGone();
  // The collector is a raw pointer, so the handle to its object is tested as well before the
  // pointer is used.
  if (!_inventoryCollector || !_iCollectableByInventory) return;
  const float dt = engine().time().deltaTime;
  // Each carrier's transfer in turn, sharing the zone's one timer.
  auto carriers = _carriers;
  // The loop runs over a copy, so a transfer that changes _carriers cannot upset the iteration.
  // Waiting carriers each add dt to the shared timer: with an interval of 0.5 and dt of 0.125, one
  // carrier fills it in four frames and two fill it in two. The transfer comes on the next pass
  // that finds the timer full.
  for (auto& c : carriers) {
    if (Gone(c)) continue;
    if (_collectingTimer < _collectingIntervalInSeconds) {
      _collectingTimer += dt;
      continue;
    }
    // The count is capped at the buffer's size, so an answer of 12 still reads only the 10 entries
    // that exist.
    const int n = std::min(_inventoryCollector->GetRequiredPickableDefinition(_results), kMaxRequiredKinds);
    for (int i = 0; i < n; ++i) {
      const DefinitionPtr& kind = _results[static_cast<size_t>(i)];
      if (!kind || !c->ContainsPickable(kind)) continue;
      // Only a real transfer restarts the timer; after a failed take it stays full and the next
      // frame tries again. The break below ends the search at the first wanted kind the carrier
      // holds, so a carrier gives at most one item per pass.
      if (Pickable* p = c->TakePickable(kind)) {
        _inventoryCollector->CollectFromInventory(*p);
        _collectingTimer = 0;
      }
      break;
    }
  }
}

void InventoryFeedingZone::Describe(platform::TypeBuilder<InventoryFeedingZone>& t) {
  t.Field("_iCollectableContainedObject", &InventoryFeedingZone::_iCollectableContainedObject);
}

void InventoryFeedingZone::OnWake() {
  _pickableProvider = FindOn<IPickableProvider>(_iCollectableContainedObject.get());
  if (!_pickableProvider) {
    platform::Log::Error((_iCollectableContainedObject ? _iCollectableContainedObject->name : std::string("none")) +
                         " doesn't have any ICollectable implementations. PLease attach a component that has "
                         "ICollectable.");
    return;
  }
  // The zone's own object is handed over as the stockpile point, so this must follow the null
  // check above.
  _pickableProvider->SetStockpilePoint(object());
  _feedingIntervalInSeconds = _pickableProvider->InventoryFeedingInterval();
}

void InventoryFeedingZone::EveryFrame() {
  DropGone();
  if (!_pickableProvider || !_iCollectableContainedObject) return;
  const float dt = engine().time().deltaTime;
  auto carriers = _carriers;
  for (auto& c : carriers) {
    // Room is checked before GetProduct is called, so no product is drawn for a carrier that
    // cannot take it. A carrier without room does not advance the timer either.
    if (Gone(c) || !c->CanTakePickable(_pickableProvider->ProductType())) continue;
    if (_feedingTimer < _feedingIntervalInSeconds) {
      _feedingTimer += dt;
      continue;
    }
    // With no product ready the timer stays full, so the next one goes out on the first frame it
    // is available.
    if (Pickable* p = _pickableProvider->GetProduct()) {
      c->AddPickable(*p);
      _feedingTimer = 0;
    }
  }
}

void Unlocker::Describe(platform::TypeBuilder<Unlocker>& t) {
  t.Field("_onUnlocked", &Unlocker::_onUnlocked);
  t.Field("_resourceCountText", &Unlocker::_resourceCountText);
  t.Field("_progressBar", &Unlocker::_progressBar);
  t.Field("_neededResource", &Unlocker::_neededResource);
  t.Field("_spendingSpeedCurve", &Unlocker::_spendingSpeedCurve);
  t.Field("_spendingSpeed", &Unlocker::_spendingSpeed, 0.0f, 100.0f);
  t.Field("_requiredResource", &Unlocker::_requiredResource, 0, 1000000000);
  t.Field("_workMultipleTimes", &Unlocker::_workMultipleTimes);
  t.Field("_savedPaid", &Unlocker::_savedPaid);
  t.Field("_savedTimes", &Unlocker::_savedTimes);
  t.Operation("SetRequiredResource", &Unlocker::SetRequiredResource);
  t.Operation("StopSpending", &Unlocker::StopSpending);
  t.Check(&Unlocker::CheckContent);
}

void Unlocker::CheckContent(platform::LoadContext& ctx) const {
  if (!_neededResource || !_neededResource->Variable) ctx.Error("a pad needs the resource it is paid in");
}

float Unlocker::Fill() const {
  // 3 paid of 12 gives 0.25. A price of 0 counts as full, which also avoids dividing by zero.
  return _requiredResource > 0 ? static_cast<float>(_collectedResource) / static_cast<float>(_requiredResource) : 1;
}

void Unlocker::Show() {
  if (_resourceCountText) {
    // The text shows what is still owed: a price of 10 with 3 paid reads 7.
    const std::string s = std::to_string(_requiredResource - _collectedResource);
    if (auto* t = _resourceCountText->GetComponent<platform::Text>()) t->text = s;
    if (auto* t = _resourceCountText->GetComponent<platform::Text3D>()) t->text = s;
  }
  if (_progressBar) _progressBar->fillAmount = Fill();
}

void Unlocker::OnStart() {
  // Replays what was bought before: each earlier firing, then what was paid towards the next.
  replaying_ = true;
  const int times = _savedTimes ? _savedTimes->RuntimeValue() : 0;
  // A listener may destroy this object during the replay, so that is tested before each round.
  for (int i = 0; i < times && !object().destroyed(); ++i) {
    // The pad is marked as fully paid before the event. If a listener sets a new price,
    // SetRequiredResource zeroes the amount, and the next round uses that price; otherwise the
    // check after the event zeroes it.
    _collectedResource = _requiredResource;
    _onUnlocked.Invoke();
    if (!_workMultipleTimes) break;
    if (_collectedResource == _requiredResource) _collectedResource = 0;
  }
  replaying_ = false;
  if (!_workMultipleTimes && times > 0) {
    object().SetActive(false);
    return;
  }
  // The replay may have changed the price, so the saved amount is fitted to the one now in force.
  // std::clamp needs a price of at least 0, which the field's range and SetRequiredResource both
  // keep.
  _collectedResource = _savedPaid ? std::clamp(_savedPaid->RuntimeValue(), 0, _requiredResource) : 0;
  _previousResourceSpentAmount = _collectedResource;
  Show();
}

void Unlocker::SetRequiredResource(int requiredResource) {
  _previousResourceSpentAmount = 0;
  _collectedResource = 0;
  _requiredResource = std::max(0, requiredResource);
  // During the replay the saved payment must survive, because OnStart reads it only after the last
  // round.
  if (_savedPaid && !replaying_) _savedPaid->RuntimeValue(0);
  Show();
}

// Ends both the running count and the wait for one. What has been paid so far stays in place.
void Unlocker::StopSpending() {
  _spendingTween.Kill();
  waiting_ = false;
}

void Unlocker::OnTriggerEnter(platform::Collider& other) {
  InventoryManager* m = CarrierOf(other);
  if (!m) return;
  auto* spender = m->object().GetComponent<Economy::ResourceSpender>();
  if (!spender) return;
  // The pad remembers one payer: a later carrier with a spender replaces the earlier one, whose
  // exit is then ignored.
  _inventoryManager = m;
  _resourceSpender = spender;
  waiting_ = true;
  waitTimer_ = 0.1f;  // looks at once
}

void Unlocker::OnTriggerExit(platform::Collider& other) {
  InventoryManager* m = CarrierOf(other);
  if (!m || m != _inventoryManager.get()) return;
  StopSpending();
  _inventoryManager = nullptr;
  _resourceSpender = nullptr;
}

void Unlocker::EveryFrame() {
  if (!waiting_) return;
  if (!_inventoryManager || !_resourceSpender || !_inventoryManager->isActiveAndEnabled()) {
    StopSpending();
    return;
  }
  // Entry presets the timer to 0.1, so the first frame passes. After that, a carrier that may not
  // interact yet is asked again about every 0.1 seconds.
  waitTimer_ += engine().time().deltaTime;
  if (waitTimer_ < 0.1f) return;
  waitTimer_ = 0;
  if (!_inventoryManager->IsInteractable()) return;
  // Cleared before the count starts, so later frames do not start a second one.
  waiting_ = false;
  if (_requiredResource == 0) {
    // Nothing to pay: it unlocks with a full bar.
    Unlocked();
    return;
  }
  const int mine = _neededResource && _neededResource->Variable ? _neededResource->Variable->RuntimeValue() : 0;
  // OnCount measures its first step from here, so this has to equal the amount the count starts
  // at.
  _previousResourceSpentAmount = _collectedResource;
  // The callback holds a handle instead of a bare this, so a count that outlives the pad does
  // nothing.
  Handle<Unlocker> self(this);
  Helpers::TweenHelper::SpendResource(_requiredResource, _collectedResource, std::max(0, mine), _spendingTween,
                                      _spendingSpeed, _spendingSpeedCurve, [self](int x) {
                                        if (self) self->OnCount(x);
                                      });
}

void Unlocker::OnCount(int x) {
  // x is a running total, so only the difference is charged. With 4 paid and x at 6, wanted is 2;
  // if Spend yields 2 the pad holds 6, and if it yields 1 the pad holds 5 and the count stops.
  const int wanted = x - _previousResourceSpentAmount;
  _previousResourceSpentAmount = x;
  const int spent = _resourceSpender ? _resourceSpender->Spend(_neededResource, wanted, &object()) : 0;
  _collectedResource = std::min(_requiredResource, _collectedResource + spent);
  // Saved at every step, so a part payment is kept even if the purchase is never finished.
  if (_savedPaid) _savedPaid->RuntimeValue(_collectedResource);
  Show();
  if (spent < wanted) {
    // The balance ran out under the count.
    StopSpending();
    return;
  }
  if (_collectedResource == _requiredResource) Unlocked();
}

void Unlocker::Unlocked() {
  StopSpending();
  // The firing is recorded and the saved payment cleared before listeners run, so a listener that
  // sets a new price works on settled values.
  if (_savedTimes) _savedTimes->RuntimeValue(_savedTimes->RuntimeValue() + 1);
  if (_savedPaid) _savedPaid->RuntimeValue(0);
  Show();
  _onUnlocked.Invoke();
  if (!_workMultipleTimes) {
    object().SetActive(false);
    return;
  }
  // No new price was set: the same price again, from nothing paid, never a free firing.
  if (_collectedResource >= _requiredResource) {
    // A listener that set a price above 0 has already left the amount at 0, below that price, and
    // skips this block.
    _collectedResource = 0;
    _previousResourceSpentAmount = 0;
    if (_requiredResource == 0) {
      // A free pad fires once per visit.
      _inventoryManager = nullptr;
      _resourceSpender = nullptr;
      return;
    }
    Show();
  }
  // The same payer is still inside, so the next purchase begins without a new entry, after a wait
  // of 0.1 seconds.
  if (_inventoryManager && _resourceSpender) {
    waiting_ = true;
    waitTimer_ = 0;
  }
}

void GatheringToolSeller::Describe(platform::TypeBuilder<GatheringToolSeller>& t) {
  t.Field("_money", &GatheringToolSeller::_money);
  t.Field("_toolList", &GatheringToolSeller::_toolList);
  t.Field("_gatheringToolDefinition", &GatheringToolSeller::_gatheringToolDefinition);
  t.Field("_price", &GatheringToolSeller::_price, 0, 1000000000);
  t.Field("_buyCompleted", &GatheringToolSeller::_buyCompleted);
  t.Operation("Buy", &GatheringToolSeller::Buy);
}

bool GatheringToolSeller::Owned() const {
  return _toolList && _gatheringToolDefinition && _toolList->Contains(_gatheringToolDefinition->DatabaseIndex);
}

void GatheringToolSeller::OnStart() {
  // Fires the event again for a tool bought earlier, so listeners bring the scene to its bought
  // state after a restart.
  if (Owned()) _buyCompleted.Invoke();
}

void GatheringToolSeller::Buy() {
  if (!_money || !_toolList || !_gatheringToolDefinition) return;
  if (Owned()) return;  // bought before: never charged twice
  // A balance equal to the price is enough: 50 against 50 buys the tool and leaves 0.
  if (_money->RuntimeValue() < _price) return;
  _money->RuntimeValue(_money->RuntimeValue() - _price);
  _toolList->AddElement(_gatheringToolDefinition->DatabaseIndex);
  _buyCompleted.Invoke();
}

namespace {
bool IsPlayer(platform::Collider& other) {
  if (other.object().CompareTag("Player")) return true;
  auto* rb = other.attachedRigidbody();
  return rb && rb->object().CompareTag("Player");
}
}  // namespace

void PlayerZoneShow::OnTriggerEnter(platform::Collider& other) {
  if (!IsPlayer(other)) return;
  // Counts colliders, not visits. A player with two colliders goes 0, 1, 2 on the way in and 2, 1,
  // 0 on the way out, and the show starts and ends once.
  if (inside_++ == 0) PlayerEntered();
}

void PlayerZoneShow::OnTriggerExit(platform::Collider& other) {
  // An exit without a counted entry is ignored, which keeps the count from going below 0.
  if (!IsPlayer(other) || inside_ == 0) return;
  if (--inside_ == 0) PlayerLeft();
}

void InteractablePopup::Describe(platform::TypeBuilder<InteractablePopup>& t) {
  t.Field("_canvas", &InteractablePopup::_canvas);
  t.Field("_lookAtConstraint", &InteractablePopup::_lookAtConstraint);
}

void InteractablePopup::OnStart() {
  if (!_lookAtConstraint) return;
  // The main camera is looked up once, at the start; without one the constraint gets no source
  // here.
  if (platform::Camera* cam = platform::Camera::Main(engine())) _lookAtConstraint->AddSource(&cam->object(), 1);
}

void InteractablePopup::PlayerEntered() {
  if (_lookAtConstraint) _lookAtConstraint->SetEnabled(true);
  if (_canvas) Helpers::TweenHelper::ShowSlowly(*_canvas, platform::Vec3(1), 0.5f, {});
}

void InteractablePopup::PlayerLeft() {
  if (_lookAtConstraint) _lookAtConstraint->SetEnabled(false);
  if (_canvas) Helpers::TweenHelper::DisappearSlowly(*_canvas);
}

void LidOpener::Describe(platform::TypeBuilder<LidOpener>& t) { t.Field("_lidTransform", &LidOpener::_lidTransform); }

void LidOpener::PlayerEntered() {
  if (_lidTransform) platform::tween::LocalRotate(*_lidTransform, {90, 0, 0}, 0.5f);
}

void LidOpener::PlayerLeft() {
  // Closing turns the lid to zero local rotation, not to the pose it had at the start, so its
  // closed pose must be zero.
  if (_lidTransform) platform::tween::LocalRotate(*_lidTransform, {0, 0, 0}, 0.5f);
}

void InteractableTweener::Describe(platform::TypeBuilder<InteractableTweener>& t) {
  t.Field("_tweenRotateEase", &InteractableTweener::_tweenRotateEase);
  t.Field("_tweenMoveEase", &InteractableTweener::_tweenMoveEase);
}

void InteractableTweener::OnEnable() {
  // Tweens left over from an earlier enable are resumed. Creating new ones would stack a second
  // relative turn and bob on the first.
  if (_rotateTween.IsActive() || _moveTween.IsActive()) {
    platform::tween::Play(object());
    return;
  }
  // A full turn takes 2 seconds. Its end matches its start, so restarting the loop shows no jump.
  _rotateTween = platform::tween::LocalRotate(object(), {0, 360, 0}, 2, platform::RotateMode::Beyond360)
                     .SetRelative()
                     .SetEase(_tweenRotateEase)
                     .SetLoops(-1, platform::LoopType::Restart)
                     .SetAutoKill(false);
  // One unit up in a second, then back down in the next, relative to where the object was when the
  // tween was made.
  _moveTween = platform::tween::LocalMove(object(), {0, 1, 0}, 1)
                   .SetRelative()
                   .SetEase(_tweenMoveEase)
                   .SetLoops(-1, platform::LoopType::Yoyo)
                   .SetAutoKill(false);
}

void InteractableTweener::OnDisable() { platform::tween::Pause(object()); }

// Both tweens loop without end and have auto-kill off, so they must be killed here by hand.
void InteractableTweener::OnDestroy() {
  _rotateTween.Kill();
  _moveTween.Kill();
}

}  // namespace Pellacore::Tamblewick::Interactables
