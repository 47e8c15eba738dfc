#pragma once
// Zones on the ground that act while a carrier stands in them: a machine's intake takes goods off
// the carrier, a machine's output puts goods on it, and a pad counts money into a purchase. The
// tool seller sells a gathering tool for money.
#include <array>
#include <memory>
#include <vector>

#include "kit/data.h"
#include "kit/gathering.h"
#include "kit/inventory.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_event.h"

namespace platform {
class Text;
class Text3D;
class Image;
class LookAtConstraint;
}  // namespace platform

namespace Pellacore::Tamblewick::Economy {
class ResourceSpender;
}

namespace Pellacore::Tamblewick::Interactables {

using Inventory::DefinitionPtr;
using Inventory::InventoryManager;
using Pickables::Pickable;

// The most kinds a machine can ask for at once: the intake's buffer.
constexpr int kMaxRequiredKinds = 10;

class IInventoryCollector {
 public:
  virtual ~IInventoryCollector() = default;
  virtual int GetRequiredPickableDefinition(std::array<DefinitionPtr, kMaxRequiredKinds>& results) = 0;
  virtual void CollectFromInventory(Pickable& pickable) = 0;
  virtual float CollectingFromInventoryInterval() const = 0;
};

class IPickableProvider {
 public:
  virtual ~IPickableProvider() = default;
  virtual void SetStockpilePoint(platform::Object& stockpilePoint) = 0;
  virtual DefinitionPtr ProductType() const = 0;
  virtual float InventoryFeedingInterval() const = 0;
  virtual Pickable* GetProduct() = 0;
};

// One transfer per carrier inside; a carrier that is freed or switched off leaves (no exit event
// comes for it).
class CarrierZone : public platform::Component {
 public:
  std::vector<platform::Handle<InventoryManager>> _carriers;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 protected:
  virtual void CarrierLeft() {}
  void DropGone();
};

class InventoryCollectingZone : public CarrierZone {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Interactables.InventoryCollectingZone";
  static void Describe(platform::TypeBuilder<InventoryCollectingZone>& t);
  platform::Handle<platform::Object> _iCollectableByInventory;
  IInventoryCollector* _inventoryCollector = nullptr;
  std::array<DefinitionPtr, kMaxRequiredKinds> _results;
  float _collectingTimer = 0;
  float _collectingIntervalInSeconds = 0;

  void OnWake() override;
  void EveryFrame() override;

 protected:
  void CarrierLeft() override { _collectingTimer = 0; }
};

class InventoryFeedingZone : public CarrierZone {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Interactables.InventoryFeedingZone";
  static void Describe(platform::TypeBuilder<InventoryFeedingZone>& t);
  platform::Handle<platform::Object> _iCollectableContainedObject;
  IPickableProvider* _pickableProvider = nullptr;
  float _feedingTimer = 0;
  float _feedingIntervalInSeconds = 0;

  void OnWake() override;
  void EveryFrame() override;
};

class Unlocker : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Interactables.Unlocker";
  static void Describe(platform::TypeBuilder<Unlocker>& t);
  platform::UiEvent<> _onUnlocked;
  platform::Handle<platform::Object> _resourceCountText;  // a Text or a Text3D
  platform::Handle<platform::Image> _progressBar;
  DefinitionPtr _neededResource;
  platform::Ease _spendingSpeedCurve = platform::Ease::Linear;
  float _spendingSpeed = 2;
  int _requiredResource = 10;
  bool _workMultipleTimes = false;
  // What was paid, and for a pad that works several times how often it fired: saved, so that a
  // purchase survives a restart.
  std::shared_ptr<Data::IntVariable> _savedPaid;
  std::shared_ptr<Data::IntVariable> _savedTimes;

  platform::Handle<InventoryManager> _inventoryManager;
  platform::Handle<Economy::ResourceSpender> _resourceSpender;
  platform::Tween _spendingTween;
  int _previousResourceSpentAmount = 0;
  int _collectedResource = 0;

  void SetRequiredResource(int requiredResource);
  void StopSpending();
  float Fill() const;

  void OnStart() override;
  void EveryFrame() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  void OnDestroy() override { StopSpending(); }
  void CheckContent(platform::LoadContext& ctx) const;

 private:
  void OnCount(int x);
  void Unlocked();
  void Show();
  bool waiting_ = false;  // the payer is inside and the count has not started
  float waitTimer_ = 0;
  bool replaying_ = false;
};

class GatheringToolSeller : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Interactables.GatheringToolSeller";
  static void Describe(platform::TypeBuilder<GatheringToolSeller>& t);
  std::shared_ptr<Data::IntVariable> _money;
  std::shared_ptr<Data::UniqueIntListVariable> _toolList;
  std::shared_ptr<Gathering::GatheringToolDefinition> _gatheringToolDefinition;
  int _price = 0;
  platform::UiEvent<> _buyCompleted;

  bool Owned() const;
  void OnStart() override;
  void Buy();
};

// The small shows a zone puts on when the player (the object tagged "Player", or its body) walks in
// and out; other carriers do not set them off.
class PlayerZoneShow : public platform::Component {
 public:
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 protected:
  virtual void PlayerEntered() = 0;
  virtual void PlayerLeft() = 0;

 private:
  int inside_ = 0;  // the player's colliders inside
};

// A pop-up over a zone that faces the camera while the player is in the zone.
class InteractablePopup : public PlayerZoneShow {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Interactables.InteractablePopup";
  static void Describe(platform::TypeBuilder<InteractablePopup>& t);
  platform::Handle<platform::Object> _canvas;
  platform::Handle<platform::LookAtConstraint> _lookAtConstraint;

  void OnStart() override;

 protected:
  void PlayerEntered() override;
  void PlayerLeft() override;
};

// A lid that stands open while the player is in the zone.
class LidOpener : public PlayerZoneShow {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Interactables.LidOpener";
  static void Describe(platform::TypeBuilder<LidOpener>& t);
  platform::Handle<platform::Object> _lidTransform;

 protected:
  void PlayerEntered() override;
  void PlayerLeft() override;
};

// Spins and bobs its object for ever while enabled; disabling pauses both where they are.
class InteractableTweener : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Interactables.InteractableTweener";
  static void Describe(platform::TypeBuilder<InteractableTweener>& t);
  platform::Ease _tweenRotateEase = platform::Ease::Linear;
  platform::Ease _tweenMoveEase = platform::Ease::InOutSine;
  platform::Tween _moveTween;
  platform::Tween _rotateTween;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace Pellacore::Tamblewick::Interactables
