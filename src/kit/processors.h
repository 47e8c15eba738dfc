#pragma once
// The machines of the outpost: sellers that turn goods into money.
#include <memory>
#include <vector>

#include "kit/data.h"
#include "kit/interactables.h"

namespace Pellacore::Tamblewick::Processors::Sellers {

class SellerFloatingTextDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Processors.Sellers.SellerFloatingTextDefinition";
  static void Describe(platform::TypeBuilder<SellerFloatingTextDefinition>& t);
  std::shared_ptr<Data::IntVariable> IncomeResource;
  std::vector<Inventory::DefinitionPtr> PickablesForSale;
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

}  // namespace Pellacore::Tamblewick::Processors::Sellers
