/*
 * Returns goods to their kind's pool in a reusable state, and runs a fountain that repeatedly
 * takes a good from a pool and throws it at a target. The scale noted on waking is what
 * ReleaseToPool restores, since the pool itself only deactivates what it gets back.
 */
#include "kit/pickables.h"

#include "platform/tween/tween.h"
#include "platform/ui/sprite.h"

namespace Pellacore::Tamblewick::Pickables {

void PickableDefinition::Describe(platform::TypeBuilder<PickableDefinition>& t) {
  t.Field("Pool", &PickableDefinition::Pool);
  t.Field("Variable", &PickableDefinition::Variable);
  t.Field("Visible", &PickableDefinition::Visible);
  t.Field("Sellable", &PickableDefinition::Sellable);
  t.Field("SellValue", &PickableDefinition::SellValue);
  t.Field("HasSprite", &PickableDefinition::HasSprite);
  t.Field("Sprite", &PickableDefinition::Sprite);
}

void Pickable::Describe(platform::TypeBuilder<Pickable>& t) { t.Field("_definition", &Pickable::_definition); }

void Pickable::OnWake() { _defaultLocalScale = object().localScale(); }

void Pickable::ReleaseToPool() {
  object().SetLocalScale(_defaultLocalScale);
  // A tween left running would go on changing the good while it waits in the pool or after its
  // next take.
  platform::tween::Kill(object());
  if (_definition && _definition->Pool) _definition->Pool->PutBackToPool(this);
  else engine().Destroy(&object());  // a good of no pool's
}

}  // namespace Pellacore::Tamblewick::Pickables

#include "kit/helpers.h"

namespace Pellacore::Tamblewick::Pickables {

void PickableFountain::Describe(platform::TypeBuilder<PickableFountain>& t) {
  t.Field("pool", &PickableFountain::pool);
  t.Field("target", &PickableFountain::target);
  t.Field("interval", &PickableFountain::interval, 0.05f, 60.0f);
  t.Field("jumpPower", &PickableFountain::jumpPower, 0.0f, 10.0f);
  t.Field("duration", &PickableFountain::duration, 0.05f, 10.0f);
  // OnEnable and OnDisable refer to the operation by this name, so the strings must stay the same.
  t.Operation("Throw", &PickableFountain::Throw);
}

// The first throw comes after one full interval, not at once.
void PickableFountain::OnEnable() { InvokeRepeating("Throw", interval, interval); }

void PickableFountain::OnDisable() { CancelInvoke("Throw"); }

void PickableFountain::Throw() {
  if (!pool || !target) return;
  Pickable* p = pool->TakeFromPool();
  if (!p) return;
  // A reused good still lies where it was put back, so it is moved to the fountain before the jump
  // starts.
  p->object().SetPosition(object().position());
  Helpers::TweenHelper::JumpToDisappearIntoPool(*p, target->position(), jumpPower, 1, duration);
}

}  // namespace Pellacore::Tamblewick::Pickables
