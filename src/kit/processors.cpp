#include "kit/processors.h"

#include <algorithm>

#include "kit/helpers.h"

namespace Pellacore::Tamblewick::Processors::Sellers {

void SellerFloatingTextDefinition::Describe(platform::TypeBuilder<SellerFloatingTextDefinition>& t) {
  t.Field("IncomeResource", &SellerFloatingTextDefinition::IncomeResource);
  t.Field("PickablesForSale", &SellerFloatingTextDefinition::PickablesForSale);
  t.Field("JumpHeight", &SellerFloatingTextDefinition::JumpHeight, 0.0f, 10.0f);
  t.Field("JumpDuration", &SellerFloatingTextDefinition::JumpDuration, 0.01f, 5.0f);
  t.Field("CollectingFromInventoryInterval", &SellerFloatingTextDefinition::CollectingFromInventoryInterval, 0.01f,
          2.0f);
}

void SellerFloatingTextDefinition::Check(platform::LoadContext& ctx) {
  if (PickablesForSale.size() > static_cast<size_t>(Interactables::kMaxRequiredKinds))
    ctx.Error("a seller takes at most 10 kinds");
  if (!IncomeResource) ctx.Error("a seller needs the balance it credits");
}

void PickableSellerFloatingText::Describe(platform::TypeBuilder<PickableSellerFloatingText>& t) {
  t.Field("_definition", &PickableSellerFloatingText::_definition);
}

int PickableSellerFloatingText::GetRequiredPickableDefinition(
    std::array<Inventory::DefinitionPtr, Interactables::kMaxRequiredKinds>& results) {
  if (!_definition) return 0;
  const size_t n = std::min(_definition->PickablesForSale.size(), results.size());
  for (size_t i = 0; i < n; ++i) results[i] = _definition->PickablesForSale[i];
  return static_cast<int>(n);
}

void PickableSellerFloatingText::CollectFromInventory(Pickables::Pickable& pickable) {
  platform::Handle<Pickables::Pickable> good(&pickable);
  platform::Handle<PickableSellerFloatingText> self(this);
  Helpers::TweenHelper::Jump(
      pickable.object(), object().position(), _definition ? _definition->JumpHeight : 2, 1,
      _definition ? _definition->JumpDuration : 0.4f, [good, self] {
        if (!good) return;
        const int value = good->SellValue();
        good->ReleaseToPool();
        if (self && self->_definition && self->_definition->IncomeResource)
          self->_definition->IncomeResource->RuntimeValue(self->_definition->IncomeResource->RuntimeValue() + value);
      });
}

}  // namespace Pellacore::Tamblewick::Processors::Sellers
