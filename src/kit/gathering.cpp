/*
 * Turns strikes into goods and brings the goods to the inventory. Each frame the gatherer hands
 * the sources in reach to its one active tool, the tool strikes them at its interval, and a struck
 * source spawns goods for the thresholds it passed and raises its event. The gatherer answers that
 * event with a delayed call that empties the source's list into the inventory. Sources can be
 * freed at any point in this chain, so they are held by handles that are pruned or tested before
 * use.
 */
#include "kit/gathering.h"

#include <algorithm>
#include <cmath>

#include "kit/inventory.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"

namespace Pellacore::Tamblewick::Gathering {

namespace tw = platform::tween;
using Pickables::Pickable;
using platform::Handle;

void Threshold::Describe(platform::TypeBuilder<Threshold>& t) {
  t.Field("HitPoint", &Threshold::HitPoint);
  t.Field("PickableSpawnCount", &Threshold::PickableSpawnCount);
}

void HitPointThreshold::Describe(platform::TypeBuilder<HitPointThreshold>& t) {
  // Only the steps are registered; the running totals are worked out from them by Initialize.
  t.Field("_value", &HitPointThreshold::_value);
}

// Starts from empty, so running it again gives the same totals; the definition calls it both on
// load and in its check. Steps of 10 damage for 1 good and 20 damage for 3 goods become totals of
// 10 and 30.
void HitPointThreshold::Initialize() {
  _totalHitPoint = 0;
  _calculatedValue.clear();
  for (const Threshold& step : _value) {
    _totalHitPoint += step.HitPoint;
    _calculatedValue.push_back({_totalHitPoint, step.PickableSpawnCount});
  }
}

// Adds up the goods of the totals above "from" and up to "to", so a total reached exactly pays at
// once and is not paid again by the next strike. With totals of 10 (1 good) and 30 (3 goods), 0 to
// 10 gives 1, 10 to 30 gives 3, and 0 to 30 gives 4.
int HitPointThreshold::GetOutputCount(int from, int to) const {
  auto lastAtMost = [this](int v) {
    // -1 means that no total is reached yet, which makes the sum below start at index 0.
    int k = -1;
    for (size_t s = 0; s < _calculatedValue.size(); ++s)
      if (_calculatedValue[s].HitPoint <= v) k = static_cast<int>(s);
    return k;
  };
  const int i = lastAtMost(from), j = lastAtMost(to);
  int n = 0;
  for (int s = i + 1; s <= j; ++s) n += _calculatedValue[static_cast<size_t>(s)].PickableSpawnCount;
  return n;
}

void GatherableDefinition::Describe(platform::TypeBuilder<GatherableDefinition>& t) {
  t.Field("HitPoints", &GatherableDefinition::HitPoints);
  t.Field("GatheringOutputPickablePool", &GatherableDefinition::GatheringOutputPickablePool);
  t.Field("DisappearingDuration", &GatherableDefinition::DisappearingDuration, 0.0f, 60.0f);
  t.Field("ReappearDuration", &GatherableDefinition::ReappearDuration, 0.0f, 60.0f);
  t.Field("IdleDuration", &GatherableDefinition::IdleDuration, 0.0f, 600.0f);
  t.Field("UseFeedbacks", &GatherableDefinition::UseFeedbacks);
  t.Field("PickableSpawnedFeedback", &GatherableDefinition::PickableSpawnedFeedback);
  t.Field("TakeHitFeedback", &GatherableDefinition::TakeHitFeedback);
}

void GatherableDefinition::Check(platform::LoadContext& ctx) {
  HitPoints.Initialize();
  if (HitPoints.MaxHitPoint() <= 0) ctx.Error("a source needs thresholds with some damage");
  if (!GatheringOutputPickablePool) ctx.Error("a source needs the pool of its goods");
}

// The reward is overwritten in both cases, so a caller that reuses one does not see the goods of
// an earlier strike.
bool GatherableDefinition::Gather(int currentHitPoint, int newHitPoint, GatherableReward& reward) const {
  const int n = HitPoints.GetOutputCount(currentHitPoint, newHitPoint);
  reward = n != 0 ? GatherableReward{GatheringOutputPickablePool, n} : GatherableReward{};
  return n != 0;
}

void GatherableSource::Describe(platform::TypeBuilder<GatherableSource>& t) {
  t.Field("GatherableDefinition", &GatherableSource::GatherableDefinition);
  t.Field("_visualTransform", &GatherableSource::_visualTransform);
  t.Field("_pickableSpawnRadius", &GatherableSource::_pickableSpawnRadius, 0.0f, 20.0f);
}

void GatherableSource::TakeHit(int amount) {
  if (!GatherableDefinition) return;
  const int max = GatherableDefinition->MaxHitPoint();
  // The count stays at the maximum until the regrow tween ends. Strikes on a shrinking, hidden or
  // growing source therefore stop here and cannot play a feedback over those tweens.
  if (_currentHitPoint == max) return;
  // Damage beyond the maximum is cut off, 25 + 10 of 30 giving 30, because depletion is tested by
  // equality with the maximum.
  const int next = std::clamp(_currentHitPoint + amount, 0, max);
  GatherableReward reward;
  const bool released = GatherableDefinition->Gather(_currentHitPoint, next, reward);
  if (released && reward.PickablePool) {
    const platform::Vec3 at = object().position();
    for (int k = 0; k < reward.Amount; ++k) {
      // A point in the unit disc, as a direction on the ground.
      platform::Random& r = engine().random();
      platform::Vec2 d;
      // Points in the corners of the square are drawn again; otherwise the diagonals would come up
      // more often than the axes.
      do d = {r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)};
      while (d.x * d.x + d.y * d.y > 1);
      platform::Vec3 dir{d.x, 0, d.y};
      const float len = std::sqrt(d.x * d.x + d.y * d.y);
      // Stretched to length one, so goods land on a ring and not inside it: (0.3, 0.4) becomes
      // (0.6, 0.8), which at a radius of 1.5 is an offset of 0.9 and 1.2. A point at the very
      // centre has no direction, and its good jumps on the spot.
      dir = len > 0.00001f ? dir / len : platform::Vec3{0};
      Pickable* p = reward.PickablePool->TakeFromPool();
      // When the pool gives nothing, this good is left out and the rest of the burst goes on.
      if (!p) continue;
      p->object().SetPosition(at);
      _instantiatedPickables.push_back(p);
      tw::Jump(p->object(), at + dir * _pickableSpawnRadius, 2, 1, 0.3f).SetEase(platform::Ease::Linear);
    }
    // Raised once for a strike, not once for each good. The list can still hold goods of earlier
    // strikes that wait to be collected.
    GatheredPickableInstantiated.Raise(_instantiatedPickables);
  }
  if (GatherableDefinition->UseFeedbacks && _visualTransform) {
    auto& feedback = released ? GatherableDefinition->PickableSpawnedFeedback : GatherableDefinition->TakeHitFeedback;
    if (feedback) feedback->Play(*_visualTransform);
  }
  // Written after the event and the feedback, so a listener that reads the count still sees the
  // value from before this strike.
  _currentHitPoint = next;
  if (next == max) {
    Depleted = true;
    // The way back from depletion runs through the visual's tweens, so a source without a visual
    // stays depleted.
    if (!_visualTransform) return;
    Handle<GatherableSource> self(this);
    auto def = GatherableDefinition;
    platform::Object& visual = *_visualTransform;
    // A feedback started just above may still be scaling this visual and would work against the
    // shrinking.
    tw::Kill(visual);
    // Shrink, wait hidden, grow, then open to strikes again: 0.5 + 3 + 1 = 4.5 seconds with the
    // default durations. The callbacks test a handle to the source, which may be freed meanwhile,
    // and share the definition so that its durations stay readable.
    tw::Scale(visual, Helpers::TweenHelper::kSmallestScale, def->DisappearingDuration)
        .SetEase(platform::Ease::InBack, 2)
        .OnComplete([self, def] {
          if (!self || !self->_visualTransform) return;
          platform::Object& v = *self->_visualTransform;
          v.SetActive(false);
          tw::Scale(v, 1.0f, def->ReappearDuration)
              .SetDelay(def->IdleDuration)
              .SetUpdate(true)
              .SetEase(platform::Ease::OutBack, 2)
              .OnStart([self] {
                if (self && self->_visualTransform) self->_visualTransform->SetActive(true);
              })
              .OnComplete([self] {
                if (!self) return;
                self->_currentHitPoint = 0;
                self->Depleted = false;
              });
        });
  }
}

// Goods not yet collected go with their source. A gatherer's pending call finds its owner gone and
// leaves the list alone.
void GatherableSource::OnDestroy() {
  for (auto& h : _instantiatedPickables)
    if (h) engine().Destroy(&h->object());
  _instantiatedPickables.clear();
}

void GatheringToolType::Describe(platform::TypeBuilder<GatheringToolType>& t) {
  t.Field("TypeName", &GatheringToolType::TypeName);
  t.Field("_interactionAnimationId", &GatheringToolType::_interactionAnimationId);
}

void GatheringToolDefinition::Describe(platform::TypeBuilder<GatheringToolDefinition>& t) {
  t.Field("gatheringToolType", &GatheringToolDefinition::gatheringToolType);
  t.Field("_toolSprite", &GatheringToolDefinition::_toolSprite);
  t.Field("_gatheringToolTemplate", &GatheringToolDefinition::_gatheringToolTemplate);
  t.Field("_tier", &GatheringToolDefinition::_tier);
  t.Field("_baseDamage", &GatheringToolDefinition::_baseDamage);
  t.Field("_useInterval", &GatheringToolDefinition::_useInterval, 0.05f, 60.0f);
  t.Field("_gatherables", &GatheringToolDefinition::_gatherables);
}

// Compares the definition pointers, so sources that share a definition are open to the same tools.
bool GatheringToolDefinition::CanGather(const GatherableSource& source) const {
  return std::find(_gatherables.begin(), _gatherables.end(), source.GatherableDefinition) != _gatherables.end();
}

void GatheringTool::Describe(platform::TypeBuilder<GatheringTool>& t) {
  t.Field("_gatheringToolDefinition", &GatheringTool::_gatheringToolDefinition);
}

void GatheringTool::RemoveGatherable(GatherableSource& s) {
  std::erase_if(GatherableSources, [&](auto& h) { return !h || h.get() == &s; });
}

// Prunes first, because the test after it dereferences each handle. The answer is false for an
// empty list as well as for one whose sources are all depleted.
bool GatheringTool::AnyUndepleted() {
  std::erase_if(GatherableSources, [](auto& h) { return !h || h->destroyed(); });
  return std::any_of(GatherableSources.begin(), GatherableSources.end(), [](auto& h) { return !h->Depleted; });
}

void GatheringTool::EveryFrame() {
  if (!_gatheringToolDefinition) return;
  _timer += engine().time().deltaTime;
  if (_timer < _gatheringToolDefinition->_useInterval) return;
  // Subtracting keeps the overshoot, so the rhythm does not drift: with an interval of 1, a timer
  // at 1.02 goes on from 0.02. A long frame still gives one strike, and the rest is worked off in
  // the following frames.
  _timer -= _gatheringToolDefinition->_useInterval;
  // A copy: a strike may free a source, which then leaves the list.
  auto sources = GatherableSources;
  for (auto& s : sources)
    if (s && !s->destroyed()) s->TakeHit(_gatheringToolDefinition->_baseDamage);
}

void PickableGatherer::Describe(platform::TypeBuilder<PickableGatherer>& t) {
  t.Field("gatheringToolDefinitionLookup", &PickableGatherer::gatheringToolDefinitionLookup);
  t.Field("_inventoryManager", &PickableGatherer::_inventoryManager);
  t.Field("_playerHand", &PickableGatherer::_playerHand);
  t.Field("_delayedCollectWait", &PickableGatherer::_delayedCollectWait, 0.0f, 10.0f);
}

// The first component with the interface is taken. Without one the pointer stays null and
// SetWorking does nothing.
void PickableGatherer::OnWake() {
  for (auto* c : object().GetComponents<platform::Component>())
    if (auto* a = c->As<IWorkAnimator>()) {
      _humanoidAnimationManager = a;
      break;
    }
}

void PickableGatherer::OnTriggerEnter(platform::Collider& other) {
  if (auto* s = other.object().GetComponent<GatherableSource>()) _gatherableSources.push_back(s);
}

void PickableGatherer::OnTriggerExit(platform::Collider& other) {
  if (auto* s = other.object().GetComponent<GatherableSource>()) Forget(s);
}

// Takes a source out of the pending list, the subscriptions and the tool, together with entries
// whose source was freed. Given null, it removes just the freed ones. A tool left without sources
// is destroyed and the work animation stops.
void PickableGatherer::Forget(GatherableSource* source) {
  std::erase_if(_gatherableSources, [&](auto& h) { return !h || h.get() == source; });
  std::erase_if(subs_, [&](Sub& sub) {
    if (sub.source && sub.source.get() != source) return false;
    // A freed source took its event along, so only a live one is unsubscribed from.
    if (sub.source) sub.source->GatheredPickableInstantiated.Unsubscribe(sub.id);
    return true;
  });
  if (!_activeGatheringTool) return;
  if (source) _activeGatheringTool->RemoveGatherable(*source);
  _activeGatheringTool->AnyUndepleted();  // drops freed sources
  if (!_activeGatheringTool->HasInteractableGatherable()) {
    engine().Destroy(&_activeGatheringTool->object());
    _activeGatheringTool = nullptr;
    SetWorking(false, 1);
  }
}

// Picks the highest tier among the available tools that can gather the source; on a tie the first
// one found stays. EveryFrame asks only while no tool is out, so a better tool gained midway waits
// until this one is gone, and a failure is tried again on the next frame.
bool PickableGatherer::TryInstantiateTool(GatherableSource& source) {
  if (!gatheringToolDefinitionLookup) return false;
  std::shared_ptr<GatheringToolDefinition> best;
  for (auto& d : gatheringToolDefinitionLookup->AvailableObjects())
    if (d && d->CanGather(source) && (!best || d->_tier > best->_tier)) best = d;
  if (!best || best->_gatheringToolTemplate.empty()) return false;
  platform::Object* o = engine().Instantiate(best->_gatheringToolTemplate, _playerHand ? _playerHand.get() : &object());
  if (!o) return false;
  auto* tool = o->GetComponent<GatheringTool>();
  if (!tool) tool = o->AddComponent<GatheringTool>();
  tool->_gatheringToolDefinition = best;
  _activeGatheringTool = tool;
  return true;
}

// Starting reads the active tool and its definition, so both must exist. A start is passed on at
// every call, a stop only after a start, and the speed does not matter when stopping.
void PickableGatherer::SetWorking(bool working, float speed) {
  if (!_humanoidAnimationManager) return;
  if (working)
    _humanoidAnimationManager->PlayInteraction(_activeGatheringTool->_gatheringToolDefinition->InteractionAnimationId(),
                                               speed);
  else if (working_) _humanoidAnimationManager->StopInteraction();
  working_ = working;
}

void PickableGatherer::EveryFrame() {
  // Sources freed without an exit leave the lists.
  std::erase_if(_gatherableSources, [](auto& h) { return !h || h->destroyed(); });
  // AnyUndepleted has to come first: it drops the freed sources, so the next test looks at live
  // ones only.
  if (_activeGatheringTool && !_activeGatheringTool->AnyUndepleted() &&
      !_activeGatheringTool->HasInteractableGatherable() && _gatherableSources.empty()) {
    Forget(nullptr);
    return;
  }
  if (_inventoryManager && !_inventoryManager->IsInteractable()) {
    SetWorking(false, 1);
    if (_activeGatheringTool) _activeGatheringTool->SetEnabled(false);
    return;
  }
  if (!_gatherableSources.empty() && !_activeGatheringTool) TryInstantiateTool(*_gatherableSources.front());
  if (!_activeGatheringTool) return;
  GatheringTool& tool = *_activeGatheringTool;
  // The tool is handed only the sources it can gather; the others stay pending for a tool that can.
  for (size_t i = _gatherableSources.size(); i-- > 0;) {
    GatherableSource* s = _gatherableSources[i].get();
    if (!tool._gatheringToolDefinition->CanGather(*s)) continue;
    tool.AddGatherable(*s);
    Handle<PickableGatherer> self(this);
    subs_.push_back({s, s->GatheredPickableInstantiated.Subscribe([self](std::vector<Handle<Pickable>>& list) {
                       if (self) self->OnGathered(list);
                     })});
    // The loop runs from the back, so erasing here shifts only entries it has already visited.
    _gatherableSources.erase(_gatherableSources.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Gathering pauses while the carrier has no room for what the sources give.
  bool room = true;
  // One kind without room halts the whole tool, and depleted sources count too: a tree whose goods
  // do not fit also keeps a scrap pile from being struck.
  if (_inventoryManager)
    for (auto& s : tool.GatherableSources)
      if (s && s->GatherableDefinition && s->GatherableDefinition->GatheringOutputPickablePool)
        room = room && _inventoryManager->CanTakePickable(
                           s->GatherableDefinition->GatheringOutputPickablePool->PickableDefinition());
  if (!room || !tool.AnyUndepleted()) {
    SetWorking(false, 1);
    tool.SetEnabled(false);
    return;
  }
  tool.SetEnabled(true);
  // Ties the animation to the strikes: an interval of 0.5 seconds plays it at speed 2.
  SetWorking(true, 1.0f / tool._gatheringToolDefinition->_useInterval);
}

// Waits, then takes whatever the list holds by then, including goods of strikes made during the
// wait. Leaving the source does not cancel a call that is already pending.
void PickableGatherer::OnGathered(std::vector<Handle<Pickable>>& pickables) {
  Handle<PickableGatherer> self(this);
  auto* list = &pickables;
  // The list is the source's own; the source may be freed before the wait ends.
  Handle<platform::Object> owner;
  // The address of the list tells which source it belongs to. Without a match the owner stays
  // empty and the delayed call does nothing.
  for (auto& sub : subs_)
    if (sub.source && &sub.source->_instantiatedPickables == list) owner = &sub.source->object();
  Helpers::TweenHelper::DelayedCall(_delayedCollectWait, [self, list, owner] {
    if (!self || !owner || !self->_inventoryManager) return;
    for (auto& h : *list)
      if (h && !h->destroyed()) self->_inventoryManager->AddPickable(*h);
    // Emptied so that neither a later call nor the source's OnDestroy touches goods already handed
    // over.
    list->clear();
  });
}

void PickableGatherer::OnDestroy() {
  for (auto& sub : subs_)
    if (sub.source) sub.source->GatheredPickableInstantiated.Unsubscribe(sub.id);
  subs_.clear();
}

}  // namespace Pellacore::Tamblewick::Gathering
