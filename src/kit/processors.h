#pragma once
// The machines of the outpost: spawners that make goods out of nothing, stockpilers that turn one
// kind into another one by one, recipe machines that make a batch once every input is in, and
// sellers that turn goods into money. Products wait in a pile at the machine's output zone.
//
//   sawmill: PickableTransformerStockpiler, intake zone -> input pile -> output pile -> output zone
//   workbench: PickableTransformerMultipleCondition, Collected(kind, still needed), Produced()
//
// A machine that can be upgraded (IUpgradable) goes one level up per Upgrade(); with an upgrade
// table a level sets both its speed and how many goods one input makes, and the pad that sells
// the upgrade (UpgradeOffer) asks the table for the next price.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/data.h"
#include "kit/event.h"
#include "kit/helpers.h"
#include "kit/interactables.h"

namespace Pellacore::Tamblewick::Economy {
class FloatingTextResourceAnimator;
class FloatingImageResourceAnimator;
}  // namespace Pellacore::Tamblewick::Economy

namespace Pellacore::Tamblewick::Processors {

using Inventory::DefinitionPtr;
using Pickables::Pickable;

// One level of a machine: SpeedMultiplier divides its work time, OutputCount goods come out of one
// input, Price is what the level costs at its pad.
struct UpgradeLevel {
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.UpgradeLevel";
  static void Describe(platform::TypeBuilder<UpgradeLevel>& t);
  int Price = 0;
  float SpeedMultiplier = 1;
  int OutputCount = 1;
};

// Level 0 is the machine as built.
class UpgradeTable : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.UpgradeTable";
  static void Describe(platform::TypeBuilder<UpgradeTable>& t);
  std::vector<UpgradeLevel> Levels;
  void Check(platform::LoadContext& ctx) override;
};

class IUpgradable {
 public:
  virtual ~IUpgradable() = default;
  virtual void Upgrade() = 0;
  virtual int Level() const = 0;
  // The last level there is; a machine without a table has no last one.
  virtual int MaxLevel() const { return 1 << 30; }
  // The price of the level after this one (0 without a table).
  virtual int NextPrice() const { return 0; }
};

// The level part every upgradable machine shares: without a table each level is one step faster
// (work time ÷ (level + 1)) and makes one good.
class Upgrades {
 public:
  std::shared_ptr<UpgradeTable> _upgrades;
  int _workSpeedMultiplier = 0;  // the level

  float Divisor() const;
  int OutputCount() const;
  int MaxLevel() const;
  int NextPrice() const;
  void Upgrade(const std::string& machine);
  // A level beyond the table (a table cut down since) would index nothing: the last level holds.
  void Clamp(const std::string& machine);
  void CheckLevel(platform::LoadContext& ctx) const;
};

// A pile of goods at a pivot, the latest on top.
class Pile {
 public:
  std::vector<platform::Handle<Pickable>> items;
  // Goods freed behind the pile's back leave it first.
  int Count();
  void Push(Pickable& p) { items.emplace_back(&p); }
  Pickable* Pop();
};

// The pad that sells a machine's next level: bound to the pad's unlock event, it upgrades the
// machine and sets the pad's next price, or hides the pad at the last level.
class UpgradeOffer : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.UpgradeOffer";
  static void Describe(platform::TypeBuilder<UpgradeOffer>& t);
  platform::Handle<platform::Object> _machine;
  platform::Handle<Interactables::Unlocker> _pad;
  platform::Handle<platform::Object> _levelText;  // a Text3D that shows "LV n"

  void OnStart() override;
  void Apply();

 private:
  void ShowLevel(IUpgradable& m);
};

}  // namespace Pellacore::Tamblewick::Processors

namespace Pellacore::Tamblewick::Processors::Spawners {

class SpawnerDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Spawners.SpawnerDefinition";
  static void Describe(platform::TypeBuilder<SpawnerDefinition>& t);
  DefinitionPtr SpawningPickable;
  float SpawnInterval = 1;
  float InventoryFeedingInterval = 0.2f;
  Helpers::RowColumnHeight SpawningLayout;
  float JumpDuration = 0.4f;
  float JumpHeight = 1;
  void Check(platform::LoadContext& ctx) override;
};

class PickableSpawner : public platform::Component,
                        public Interactables::IPickableProvider,
                        public IUpgradable,
                        public Upgrades {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Spawners.PickableSpawner";
  static void Describe(platform::TypeBuilder<PickableSpawner>& t);
  std::shared_ptr<SpawnerDefinition> _definition;
  platform::Handle<platform::Object> _stackingPoint;
  Pile _spawnedPickables;
  float _currentTimer = 0;

  void SetStockpilePoint(platform::Object& stockpilePoint) override { _stackingPoint = &stockpilePoint; }
  DefinitionPtr ProductType() const override { return _definition ? _definition->SpawningPickable : nullptr; }
  float InventoryFeedingInterval() const override { return _definition ? _definition->InventoryFeedingInterval : 1; }
  Pickable* GetProduct() override { return _spawnedPickables.Pop(); }
  void Upgrade() override { Upgrades::Upgrade(object().name); }
  int Level() const override { return _workSpeedMultiplier; }
  int MaxLevel() const override { return Upgrades::MaxLevel(); }
  int NextPrice() const override { return Upgrades::NextPrice(); }

  void OnStart() override { Clamp(object().name); }
  void EveryFrame() override;
  void CheckContent(platform::LoadContext& ctx) const { CheckLevel(ctx); }
};

}  // namespace Pellacore::Tamblewick::Processors::Spawners

namespace Pellacore::Tamblewick::Processors::Transformers {

class StockpilerRuleset : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.StockpilerRuleset";
  static void Describe(platform::TypeBuilder<StockpilerRuleset>& t);
  DefinitionPtr Input;
  DefinitionPtr Output;
  void Check(platform::LoadContext& ctx) override;
};

class StockpilerDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.StockpilerDefinition";
  static void Describe(platform::TypeBuilder<StockpilerDefinition>& t);
  std::shared_ptr<StockpilerRuleset> Ruleset;
  Helpers::RowColumnHeight RowColumnHeight;
  float JumpHeight = 1;
  float JumpDuration = 0.3f;
  float ModifyingDurationPerItem = 1;
  float InventoryFeedingInterval = 0.2f;
  float CollectingFromInventoryInterval = 0.2f;
  void Check(platform::LoadContext& ctx) override;
};

class PickableTransformerStockpiler : public platform::Component,
                                      public Interactables::IInventoryCollector,
                                      public Interactables::IPickableProvider,
                                      public IUpgradable,
                                      public Upgrades {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.PickableTransformerStockpiler";
  static void Describe(platform::TypeBuilder<PickableTransformerStockpiler>& t);
  std::shared_ptr<StockpilerDefinition> _stockpilerDefinition;
  platform::Handle<platform::Object> _unmodifiedStockpilePoint;
  platform::Handle<platform::Object> _modifiedStockpilePoint;
  Pile _unmodifiedPickables;
  Pile _modifiedPickables;
  float _currentModifiedItemTimer = 0;
  // Raised for each input converted, with how many goods it made.
  Event<int> Converted;

  int GetRequiredPickableDefinition(std::array<DefinitionPtr, Interactables::kMaxRequiredKinds>& results) override;
  void CollectFromInventory(Pickable& pickable) override;
  float CollectingFromInventoryInterval() const override {
    return _stockpilerDefinition ? _stockpilerDefinition->CollectingFromInventoryInterval : 1;
  }
  void SetStockpilePoint(platform::Object& stockpilePoint) override { _modifiedStockpilePoint = &stockpilePoint; }
  DefinitionPtr ProductType() const override;
  float InventoryFeedingInterval() const override {
    return _stockpilerDefinition ? _stockpilerDefinition->InventoryFeedingInterval : 1;
  }
  Pickable* GetProduct() override { return _modifiedPickables.Pop(); }
  void Upgrade() override { Upgrades::Upgrade(object().name); }
  int Level() const override { return _workSpeedMultiplier; }
  int MaxLevel() const override { return Upgrades::MaxLevel(); }
  int NextPrice() const override { return Upgrades::NextPrice(); }
  // Seconds one input takes at the present level.
  float WorkTime() const;

  void OnStart() override { Clamp(object().name); }
  void EveryFrame() override;
  void CheckContent(platform::LoadContext& ctx) const { CheckLevel(ctx); }
};

struct PickableDefinitionCountPair {
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.PickableDefinitionCountPair";
  static void Describe(platform::TypeBuilder<PickableDefinitionCountPair>& t);
  DefinitionPtr PickableDefinition;
  int Count = 1;
};

class MultipleConditionRuleset : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.MultipleConditionRuleset";
  static void Describe(platform::TypeBuilder<MultipleConditionRuleset>& t);
  std::vector<PickableDefinitionCountPair> Inputs;
  PickableDefinitionCountPair Output;
  void Check(platform::LoadContext& ctx) override;
};

class MultipleConditionDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.MultipleConditionDefinition";
  static void Describe(platform::TypeBuilder<MultipleConditionDefinition>& t);
  std::shared_ptr<MultipleConditionRuleset> Ruleset;
  Helpers::RowColumnHeight RowColumnHeight;
  float JumpHeight = 1;
  float JumpDuration = 0.3f;
  float InventoryFeedingInterval = 0.2f;
  float CollectingFromInventoryInterval = 0.2f;
  void Check(platform::LoadContext& ctx) override;
};

class PickableTransformerMultipleCondition : public platform::Component,
                                             public Interactables::IInventoryCollector,
                                             public Interactables::IPickableProvider {
 public:
  static constexpr const char* kTypeName =
      "Pellacore.Tamblewick.Processors.Transformers.PickableTransformerMultipleCondition";
  static void Describe(platform::TypeBuilder<PickableTransformerMultipleCondition>& t);
  Event<const DefinitionPtr&, int> Collected;
  Event<> Produced;
  std::shared_ptr<MultipleConditionDefinition> _multipleConditionDefinition;
  platform::Handle<platform::Object> _modifiedStockpilePoint;
  // In recipe order: a kind and how many of it the batch still needs.
  std::vector<std::pair<DefinitionPtr, int>> _neededResources;
  Pile _spawnedPickables;

  const MultipleConditionRuleset* Ruleset() const;
  int Needed(const DefinitionPtr& kind) const;

  void OnWake() override;
  int GetRequiredPickableDefinition(std::array<DefinitionPtr, Interactables::kMaxRequiredKinds>& results) override;
  void CollectFromInventory(Pickable& pickable) override;
  float CollectingFromInventoryInterval() const override;
  void SetStockpilePoint(platform::Object& stockpilePoint) override { _modifiedStockpilePoint = &stockpilePoint; }
  DefinitionPtr ProductType() const override;
  float InventoryFeedingInterval() const override;
  Pickable* GetProduct() override { return _spawnedPickables.Pop(); }
  void ProduceOutput();

 private:
  void ResetNeeds();
};

// One row of a recipe display: the kind's picture and a number (a Text or a Text3D).
class ConditionMonitorEntity : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.ConditionMonitorEntity";
  static void Describe(platform::TypeBuilder<ConditionMonitorEntity>& t);
  platform::Handle<platform::Image> _image;
  platform::Handle<platform::Object> _text;
  void Show(const DefinitionPtr& kind, int count);
  std::string Shown() const;
};

// Shows how many of each input a recipe machine still needs. Rows that do not match the recipe
// make it give up for good: it never listens, so a delivery never looks up a row that is not there.
class MultipleConditionMonitor : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Transformers.MultipleConditionMonitor";
  static void Describe(platform::TypeBuilder<MultipleConditionMonitor>& t);
  platform::Handle<PickableTransformerMultipleCondition> _pickableTransformerMultipleCondition;
  std::vector<platform::Handle<ConditionMonitorEntity>> _inputs;
  platform::Handle<ConditionMonitorEntity> _output;
  std::vector<std::pair<DefinitionPtr, platform::Handle<ConditionMonitorEntity>>> _pickableMonitors;

  bool GaveUp() const { return gaveUp_; }
  void OnWake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnCollected(const DefinitionPtr& kind, int count);
  void OnProduced();
  bool gaveUp_ = false;
  SubscriptionId collectedSub_ = 0, producedSub_ = 0;
};

}  // namespace Pellacore::Tamblewick::Processors::Transformers

namespace Pellacore::Tamblewick::Processors::Sellers {

class SellerFloatingTextDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Sellers.SellerFloatingTextDefinition";
  static void Describe(platform::TypeBuilder<SellerFloatingTextDefinition>& t);
  std::shared_ptr<Data::IntVariable> IncomeResource;
  std::vector<Inventory::DefinitionPtr> PickablesForSale;
  std::shared_ptr<Economy::FloatingTextResourceAnimator> FloatingTextResourceAnimator;
  float JumpHeight = 2;
  float JumpDuration = 0.4f;
  float CollectingFromInventoryInterval = 0.15f;
  void Check(platform::LoadContext& ctx) override;
};

class SellerFloatingImageDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Sellers.SellerFloatingImageDefinition";
  static void Describe(platform::TypeBuilder<SellerFloatingImageDefinition>& t);
  std::vector<Inventory::DefinitionPtr> PickablesForSale;
  std::shared_ptr<Economy::FloatingImageResourceAnimator> FloatingImageResourceAnimator;
  float JumpHeight = 2;
  float JumpDuration = 0.4f;
  float CollectingFromInventoryInterval = 0.15f;
  void Check(platform::LoadContext& ctx) override;
};

// Credits a good's value when the good lands in the seller, not when it leaves the carrier.
class PickableSellerFloatingText : public platform::Component, public Interactables::IInventoryCollector {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Sellers.PickableSellerFloatingText";
  static void Describe(platform::TypeBuilder<PickableSellerFloatingText>& t);
  std::shared_ptr<SellerFloatingTextDefinition> _definition;

  int GetRequiredPickableDefinition(
      std::array<Inventory::DefinitionPtr, Interactables::kMaxRequiredKinds>& results) override;
  void CollectFromInventory(Pickables::Pickable& pickable) override;
  float CollectingFromInventoryInterval() const override {
    return _definition ? _definition->CollectingFromInventoryInterval : 1;
  }
};

// The money comes with the coin icon that flies from where the good landed to the balance.
class PickableSellerFloatingImage : public platform::Component, public Interactables::IInventoryCollector {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Sellers.PickableSellerFloatingImage";
  static void Describe(platform::TypeBuilder<PickableSellerFloatingImage>& t);
  std::shared_ptr<SellerFloatingImageDefinition> _definition;

  int GetRequiredPickableDefinition(
      std::array<Inventory::DefinitionPtr, Interactables::kMaxRequiredKinds>& results) override;
  void CollectFromInventory(Pickables::Pickable& pickable) override;
  float CollectingFromInventoryInterval() const override {
    return _definition ? _definition->CollectingFromInventoryInterval : 1;
  }
};

}  // namespace Pellacore::Tamblewick::Processors::Sellers
