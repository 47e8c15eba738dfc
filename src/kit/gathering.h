/*
 * Holds the data and the state behind a strike. Definitions are shared assets with the numbers,
 * while each source keeps its own damage count and list of spawned goods. The gatherer finds
 * sources by trigger, creates a tool, hands it the sources it can gather and listens to their
 * events to take the goods. Components refer to one another through handles, which test as empty
 * once their target is freed.
 */
#pragma once
// Gathering: sources in the world (trees, scrap piles) that burst goods when struck, the tools
// that strike them, and the carrier's gatherer that picks the best owned tool and takes the goods.
#include <memory>
#include <string>
#include <vector>

#include "kit/database.h"
#include "kit/event.h"
#include "kit/helpers.h"
#include "kit/pickables.h"
#include "kit/pools.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/ui/sprite.h"

namespace Pellacore::Tamblewick::Inventory {
class InventoryManager;
}

namespace Pellacore::Tamblewick::Gathering {

// In _value the damage is that of this step alone; in _calculatedValue it is the total up to and
// including this step.
struct Threshold {
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.Threshold";
  static void Describe(platform::TypeBuilder<Threshold>& t);
  int HitPoint = 0;
  int PickableSpawnCount = 0;
};

struct HitPointThreshold {
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.HitPointThreshold";
  static void Describe(platform::TypeBuilder<HitPointThreshold>& t);
  std::vector<Threshold> _value;
  std::vector<Threshold> _calculatedValue;  // running totals
  int _totalHitPoint = 0;

  void Initialize();
  // The last running total, or 0 before Initialize has run or when there are no steps. A source
  // whose maximum is 0 ignores strikes.
  int MaxHitPoint() const { return _calculatedValue.empty() ? 0 : _calculatedValue.back().HitPoint; }
  int GetOutputCount(int from, int to) const;
};

// An empty pool and an amount of 0 mean that the strike released nothing.
struct GatherableReward {
  std::shared_ptr<Pools::PickablePool> PickablePool;
  int Amount = 0;
};

class GatherableDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.GatherableDefinition";
  static void Describe(platform::TypeBuilder<GatherableDefinition>& t);
  HitPointThreshold HitPoints;
  std::shared_ptr<Pools::PickablePool> GatheringOutputPickablePool;
  float DisappearingDuration = 0.5f;
  float ReappearDuration = 1;
  float IdleDuration = 3;
  bool UseFeedbacks = false;
  std::shared_ptr<TweenFeedbacks::TweenFeedback> PickableSpawnedFeedback;
  std::shared_ptr<TweenFeedbacks::TweenFeedback> TakeHitFeedback;

  int MaxHitPoint() const { return HitPoints.MaxHitPoint(); }
  bool Gather(int currentHitPoint, int newHitPoint, GatherableReward& reward) const;
  // The totals are not loaded with the asset, so they have to be built before the first strike
  // asks for them.
  void OnLoaded() override { HitPoints.Initialize(); }
  void Check(platform::LoadContext& ctx) override;
};

class GatherableSource : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.GatherableSource";
  static void Describe(platform::TypeBuilder<GatherableSource>& t);
  // The type is written with its namespace because the member has the same name and hides it
  // inside the class.
  std::shared_ptr<Gathering::GatherableDefinition> GatherableDefinition;
  platform::Handle<platform::Object> _visualTransform;
  float _pickableSpawnRadius = 1.5f;
  // Goods spawned but not yet collected. The gatherer empties this list through the reference it
  // gets from the event, so it must stay in place as long as the source lives.
  std::vector<platform::Handle<Pickables::Pickable>> _instantiatedPickables;
  // Damage taken so far: it counts up from 0 to the maximum and returns to 0 after regrowing.
  int _currentHitPoint = 0;
  // Stays true through the shrinking, the wait and the regrowing.
  bool Depleted = false;
  Event<std::vector<platform::Handle<Pickables::Pickable>>&> GatheredPickableInstantiated;

  void TakeHit(int amount);
  void OnDestroy() override;
};

class GatheringTool;

// The carrier's animator as the gatherer sees it: the work animation of a tool type, at a speed.
class IWorkAnimator {
 public:
  virtual ~IWorkAnimator() = default;
  virtual void PlayInteraction(int type, float speed) = 0;
  virtual void StopInteraction() = 0;
};

class GatheringToolType : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.GatheringToolType";
  static void Describe(platform::TypeBuilder<GatheringToolType>& t);
  std::string TypeName;
  int _interactionAnimationId = 0;
  int InteractionAnimationId() const { return _interactionAnimationId; }
};

class GatheringToolDefinition : public platform::Asset, public Data::Database::IDatabaseEntry {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.GatheringToolDefinition";
  static void Describe(platform::TypeBuilder<GatheringToolDefinition>& t);
  std::shared_ptr<GatheringToolType> gatheringToolType;
  std::shared_ptr<platform::Sprite> _toolSprite;
  std::string _gatheringToolTemplate;  // template path of the tool held in the hand
  // Among the tools that can gather a source, the highest tier is chosen.
  int _tier = 0;
  int _baseDamage = 10;
  // Seconds between strikes. With the default damage of 10, a source of 30 hit points is depleted
  // by the third strike, after about 3 seconds.
  float _useInterval = 1;
  std::vector<std::shared_ptr<GatherableDefinition>> _gatherables;

  // A tool without a type plays the animation with id 0.
  int InteractionAnimationId() const { return gatheringToolType ? gatheringToolType->InteractionAnimationId() : 0; }
  bool CanGather(const GatherableSource& source) const;
};

class GatheringToolDatabase : public Data::Database::ObjectDatabase<GatheringToolDefinition> {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.GatheringToolDatabase";
  static void Describe(platform::TypeBuilder<GatheringToolDatabase>& t) { DescribeDatabase(t); }
};

class GatheringToolDefinitionLookup : public Data::Database::IndexLookup<GatheringToolDefinition> {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.GatheringToolDefinitionLookup";
  static void Describe(platform::TypeBuilder<GatheringToolDefinitionLookup>& t) { DescribeLookup(t); }
};

class GatheringTool : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.GatheringTool";
  static void Describe(platform::TypeBuilder<GatheringTool>& t);
  std::shared_ptr<GatheringToolDefinition> _gatheringToolDefinition;
  float _timer = 0;
  std::vector<platform::Handle<GatherableSource>> GatherableSources;

  // Depleted sources count as well, so the tool stays in the hand while they regrow.
  bool HasInteractableGatherable() const { return !GatherableSources.empty(); }
  void AddGatherable(GatherableSource& s) { GatherableSources.push_back(&s); }
  void RemoveGatherable(GatherableSource& s);
  // Not const, since it also drops freed sources from the list.
  bool AnyUndepleted();
  void EveryFrame() override;
};

// A source in reach is first pending in _gatherableSources, then moves to the active tool's list
// together with a subscription in subs_. Leaving the trigger removes it from all three.
class PickableGatherer : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Gathering.PickableGatherer";
  static void Describe(platform::TypeBuilder<PickableGatherer>& t);
  std::shared_ptr<GatheringToolDefinitionLookup> gatheringToolDefinitionLookup;
  platform::Handle<Inventory::InventoryManager> _inventoryManager;
  platform::Handle<platform::Object> _playerHand;
  // Sources in reach that no tool has taken yet; one that the active tool cannot gather stays
  // here.
  std::vector<platform::Handle<GatherableSource>> _gatherableSources;
  platform::Handle<GatheringTool> _activeGatheringTool;
  // Longer than the 0.3 seconds of the goods' jump, so they land and lie for about 0.4 seconds
  // before they are taken.
  float _delayedCollectWait = 0.7f;
  // A plain pointer, set once in OnWake and not tested for a freed target, so the animator has to
  // live as long as the gatherer uses it.
  IWorkAnimator* _humanoidAnimationManager = nullptr;  // found on the carrier

  bool TryInstantiateTool(GatherableSource& source);
  void OnWake() override;
  void EveryFrame() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  void OnDestroy() override;

 private:
  void Forget(GatherableSource* source);
  void OnGathered(std::vector<platform::Handle<Pickables::Pickable>>& pickables);
  void SetWorking(bool working, float speed);
  // The id is valid only for this source's event, so the two are kept together for unsubscribing.
  struct Sub {
    platform::Handle<GatherableSource> source;
    SubscriptionId id;
  };
  std::vector<Sub> subs_;
  // Whether the animation was last started, so that a stop is sent once and not every frame.
  bool working_ = false;
};

}  // namespace Pellacore::Tamblewick::Gathering
