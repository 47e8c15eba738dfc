/*
 * Runs the goods economy from asset definitions: spawners and stockpilers advance a timer in
 * EveryFrame, while recipe machines and sellers act when a good is handed to them. A collector
 * first lists the kinds it wants through GetRequiredPickableDefinition, then receives goods one at
 * a time in CollectFromInventory. Finished goods go onto a Pile, whose Count picks the place of
 * the next one, and GetProduct takes them off again. Upgrades supplies the level arithmetic that
 * the spawner and the stockpiler share, and UpgradeOffer raises that level. The recipe machine
 * reports through events, which its monitor subscribes to in OnEnable, after OnWake has matched
 * rows to inputs.
 */
#include "kit/processors.h"

#include <algorithm>

#include "kit/economy.h"
#include "kit/helpers.h"
#include "platform/camera/camera.h"
#include "platform/fx/text3d.h"
#include "platform/ui/graphic.h"

namespace Pellacore::Tamblewick::Processors {

namespace {
// Reports each problem through ctx and keeps going, so one load can list several at once. The
// limit is the size of the results array that collectors fill. The number in the message is
// written out by hand, so it has to change along with kMaxRequiredKinds.
void CheckKinds(platform::LoadContext& ctx, const std::vector<DefinitionPtr>& kinds, const char* what) {
  if (kinds.empty()) ctx.Error(std::string(what) + " needs at least one kind");
  if (kinds.size() > static_cast<size_t>(Interactables::kMaxRequiredKinds))
    ctx.Error(std::string(what) + " takes at most 10 kinds");
  for (auto& k : kinds)
    if (!k) ctx.Error(std::string(what) + " lists a kind that is missing");
}
// The good's place number `index` of a pile at `pivot`, through the pivot's whole transform.
platform::Vec3 PilePlace(platform::Object& pivot, int index, const Helpers::RowColumnHeight& layout) {
  return pivot.TransformPoint(Helpers::TamblewickHelper::GetPoint(index, layout));
}
// The running tween is killed before the new jump starts; otherwise two tweens could pull the same
// good to different places.
void JumpOntoPile(Pickable& p, platform::Vec3 place, float height, float duration) {
  platform::Object& o = p.object();
  o.SetParent(nullptr, true);
  platform::tween::Kill(o);
  Helpers::TweenHelper::Jump(o, place, height, 1, duration);
}
}  // namespace

void UpgradeLevel::Describe(platform::TypeBuilder<UpgradeLevel>& t) {
  t.Field("Price", &UpgradeLevel::Price, 0, 1000000000);
  // Work times are divided by this value, so its range starts above 0.
  t.Field("SpeedMultiplier", &UpgradeLevel::SpeedMultiplier, 0.01f, 100.0f);
  t.Field("OutputCount", &UpgradeLevel::OutputCount, 1, 100);
}

void UpgradeTable::Describe(platform::TypeBuilder<UpgradeTable>& t) { t.Field("Levels", &UpgradeTable::Levels); }

void UpgradeTable::Check(platform::LoadContext& ctx) {
  if (Levels.empty()) ctx.Error("an upgrade table needs at least one level");
}

// Gives the number a work time is divided by. Without a table, level 0 gives 1 and level 2 gives
// 3, so a 3 second job takes 1 second.
float Upgrades::Divisor() const {
  if (!_upgrades || _upgrades->Levels.empty()) return static_cast<float>(_workSpeedMultiplier + 1);
  // The level is clamped here too, because it comes from content and may be read before Clamp has
  // run. With three levels, a level of 5 reads Levels[2].
  return _upgrades->Levels[static_cast<size_t>(std::clamp(_workSpeedMultiplier, 0, MaxLevel()))].SpeedMultiplier;
}

int Upgrades::OutputCount() const {
  if (!_upgrades || _upgrades->Levels.empty()) return 1;
  return _upgrades->Levels[static_cast<size_t>(std::clamp(_workSpeedMultiplier, 0, MaxLevel()))].OutputCount;
}

// The huge value without a table means "no last level" and still leaves room for level + 1 in an
// int. An empty table gives 0, not -1, which keeps the bounds passed to std::clamp in order.
int Upgrades::MaxLevel() const {
  if (!_upgrades) return 1 << 30;
  return std::max(0, static_cast<int>(_upgrades->Levels.size()) - 1);
}

// With three levels, level 1 returns Levels[2].Price and level 2 returns 0. The early return keeps
// the index below the end of the table; the level itself must already be 0 or more, as Clamp
// leaves it.
int Upgrades::NextPrice() const {
  if (!_upgrades || _workSpeedMultiplier >= MaxLevel()) return 0;
  return _upgrades->Levels[static_cast<size_t>(_workSpeedMultiplier + 1)].Price;
}

// Takes no payment: whoever calls this has settled the price already. At the last level it logs a
// warning and leaves the level alone.
void Upgrades::Upgrade(const std::string& machine) {
  if (_workSpeedMultiplier >= MaxLevel()) {
    platform::Log::Warning(machine + " is at its last level already");
    return;
  }
  ++_workSpeedMultiplier;
}

// The machines call this from OnStart, so a bad level is logged once and play goes on: a negative
// level becomes 0, one past the table becomes the last.
void Upgrades::Clamp(const std::string& machine) {
  if (_workSpeedMultiplier >= 0 && _workSpeedMultiplier <= MaxLevel()) return;
  platform::Log::Error(machine + " has no level " + std::to_string(_workSpeedMultiplier));
  _workSpeedMultiplier = std::clamp(_workSpeedMultiplier, 0, MaxLevel());
}

// The same range test at load time, reported as an error instead of mended. Without a table only a
// negative level is refused.
void Upgrades::CheckLevel(platform::LoadContext& ctx) const {
  if (_workSpeedMultiplier < 0 || (_upgrades && _workSpeedMultiplier > MaxLevel()))
    ctx.Error("level " + std::to_string(_workSpeedMultiplier) + " is not in the machine's upgrade table");
}

// Changes the pile as well as measuring it, so an index or size taken from items earlier may no
// longer hold. Callers use the result as the place of the next good: with three goods on places 0
// to 2, the next one goes to place 3. It must therefore be read before Push.
int Pile::Count() {
  std::erase_if(items, [](const platform::Handle<Pickable>& h) { return !h || h->destroyed(); });
  return static_cast<int>(items.size());
}

// Count has just dropped the dead handles, so back() is a live good and null means only that the
// pile is empty. The good itself lives on; the pile merely lets go of it.
Pickable* Pile::Pop() {
  if (Count() == 0) return nullptr;
  Pickable* p = items.back().get();
  items.pop_back();
  return p;
}

void UpgradeOffer::Describe(platform::TypeBuilder<UpgradeOffer>& t) {
  t.Field("_machine", &UpgradeOffer::_machine);
  t.Field("_pad", &UpgradeOffer::_pad);
  t.Field("_levelText", &UpgradeOffer::_levelText);
  t.Operation("Apply", &UpgradeOffer::Apply);
}

namespace {
// Searches the components of this one object, not its children or parents. If several can be
// upgraded, the first in component order is used.
IUpgradable* UpgradableOn(platform::Object* o) {
  if (!o) return nullptr;
  for (auto* c : o->GetComponents<platform::Component>())
    if (auto* u = c->As<IUpgradable>()) return u;
  return nullptr;
}
}  // namespace

// Levels count from 0 but are shown from 1. With a three-level table the label runs "LV 1", "LV
// 2", "MAX".
void UpgradeOffer::ShowLevel(IUpgradable& m) {
  if (!_levelText) return;
  if (auto* t = _levelText->GetComponent<platform::Text3D>())
    t->text = m.Level() >= m.MaxLevel() ? "MAX" : "LV " + std::to_string(m.Level() + 1);
}

// Sets the label only. The pad keeps its own price until the first Apply replaces it.
void UpgradeOffer::OnStart() {
  if (IUpgradable* m = UpgradableOn(_machine.get())) ShowLevel(*m);
}

// The machine goes up first, so the label and the price below are read at the new level. With
// prices 0, 50 and 120, the first Apply reaches level 1 and sets the pad to 120; the second
// reaches level 2 and hides the pad.
void UpgradeOffer::Apply() {
  IUpgradable* m = UpgradableOn(_machine.get());
  if (!m) {
    platform::Log::Error(object().name + " has no machine to upgrade");
    return;
  }
  m->Upgrade();
  ShowLevel(*m);
  if (!_pad) return;
  // Tested before the price is set, because NextPrice returns 0 at the last level and the pad
  // would otherwise ask 0 for a level that does not exist.
  if (m->Level() >= m->MaxLevel()) {
    _pad->object().SetActive(false);
    return;
  }
  _pad->SetRequiredResource(m->NextPrice());
}

}  // namespace Pellacore::Tamblewick::Processors

namespace Pellacore::Tamblewick::Processors::Spawners {

void SpawnerDefinition::Describe(platform::TypeBuilder<SpawnerDefinition>& t) {
  t.Field("SpawningPickable", &SpawnerDefinition::SpawningPickable);
  t.Field("SpawnInterval", &SpawnerDefinition::SpawnInterval, 0.02f, 1000.0f);
  t.Field("InventoryFeedingInterval", &SpawnerDefinition::InventoryFeedingInterval, 0.01f, 2.0f);
  t.Field("SpawningLayout", &SpawnerDefinition::SpawningLayout);
  t.Field("JumpDuration", &SpawnerDefinition::JumpDuration, 0.01f, 5.0f);
  t.Field("JumpHeight", &SpawnerDefinition::JumpHeight, 0.0f, 10.0f);
}

void SpawnerDefinition::Check(platform::LoadContext& ctx) {
  if (!SpawningPickable) ctx.Error("a spawner needs the kind it makes");
}

void PickableSpawner::Describe(platform::TypeBuilder<PickableSpawner>& t) {
  t.Field("_definition", &PickableSpawner::_definition);
  t.Field("_upgrades", &PickableSpawner::_upgrades);
  t.Field("_workSpeedMultiplier", &PickableSpawner::_workSpeedMultiplier);
  t.Operation("Upgrade", &PickableSpawner::Upgrade);
  t.Check(&PickableSpawner::CheckContent);
}

// Makes at most one good per frame, and only while the pile has room. A level shortens the
// interval but does not change the amount: with SpawnInterval 2, no table and level 1, a good
// appears about every second.
void PickableSpawner::EveryFrame() {
  if (!_definition || !_definition->SpawningPickable || !_definition->SpawningPickable->Pool) return;
  const Helpers::RowColumnHeight& layout = _definition->SpawningLayout;
  const int count = _spawnedPickables.Count();
  // Returning before the timer is advanced pauses it while the pile is full; time already counted
  // is kept for when a place comes free.
  if (count >= layout.GetCapacity()) return;
  _currentTimer += engine().time().deltaTime;
  if (_currentTimer < _definition->SpawnInterval / Divisor()) return;
  Pickable* p = _definition->SpawningPickable->Pool->TakeFromPool();
  // The timer has not been reset yet, so an empty pool is asked again on the next frame instead of
  // after a whole interval.
  if (!p) return;
  _currentTimer = 0;
  platform::Object& o = p->object();
  // A pooled good may still carry the parent, position and turn of its last use, so all three are
  // set before it jumps.
  o.SetParent(nullptr, true);
  o.SetPosition(object().position());
  o.SetRotation(platform::Quat{1, 0, 0, 0});
  // The pile's place through the pivot's position and turn only: a scaled zone keeps goods apart.
  platform::Object& pivot = _stackingPoint ? *_stackingPoint : object();
  const platform::Vec3 place = pivot.position() + pivot.rotation() * Helpers::TamblewickHelper::GetPoint(count, layout);
  Helpers::TweenHelper::Jump(o, place, _definition->JumpDuration);
  // Pushed last: count, read before this good joined, is the index of the place it is jumping to.
  _spawnedPickables.Push(*p);
}

}  // namespace Pellacore::Tamblewick::Processors::Spawners

namespace Pellacore::Tamblewick::Processors::Transformers {

void StockpilerRuleset::Describe(platform::TypeBuilder<StockpilerRuleset>& t) {
  t.Field("Input", &StockpilerRuleset::Input);
  t.Field("Output", &StockpilerRuleset::Output);
}

void StockpilerRuleset::Check(platform::LoadContext& ctx) {
  if (!Input || !Output) ctx.Error("a conversion needs its input and its output kind");
}

void StockpilerDefinition::Describe(platform::TypeBuilder<StockpilerDefinition>& t) {
  t.Field("Ruleset", &StockpilerDefinition::Ruleset);
  // One layout serves both the input pile and the output pile, so changing it moves the goods of
  // both.
  t.Field("RowColumnHeight", &StockpilerDefinition::RowColumnHeight);
  t.Field("JumpHeight", &StockpilerDefinition::JumpHeight, 0.0f, 10.0f);
  t.Field("JumpDuration", &StockpilerDefinition::JumpDuration, 0.01f, 2.0f);
  t.Field("ModifyingDurationPerItem", &StockpilerDefinition::ModifyingDurationPerItem, 0.01f, 2.0f);
  t.Field("InventoryFeedingInterval", &StockpilerDefinition::InventoryFeedingInterval, 0.01f, 2.0f);
  t.Field("CollectingFromInventoryInterval", &StockpilerDefinition::CollectingFromInventoryInterval, 0.01f, 2.0f);
}

void StockpilerDefinition::Check(platform::LoadContext& ctx) {
  if (!Ruleset) ctx.Error("a stockpiler needs its ruleset");
}

void PickableTransformerStockpiler::Describe(platform::TypeBuilder<PickableTransformerStockpiler>& t) {
  t.Field("_stockpilerDefinition", &PickableTransformerStockpiler::_stockpilerDefinition);
  t.Field("_unmodifiedStockpilePoint", &PickableTransformerStockpiler::_unmodifiedStockpilePoint);
  t.Field("_upgrades", &PickableTransformerStockpiler::_upgrades);
  t.Field("_workSpeedMultiplier", &PickableTransformerStockpiler::_workSpeedMultiplier);
  t.Operation("Upgrade", &PickableTransformerStockpiler::Upgrade);
  t.Check(&PickableTransformerStockpiler::CheckContent);
}

DefinitionPtr PickableTransformerStockpiler::ProductType() const {
  return _stockpilerDefinition && _stockpilerDefinition->Ruleset ? _stockpilerDefinition->Ruleset->Output : nullptr;
}

// An item time of 1 second at a level with SpeedMultiplier 2.5 gives 0.4 seconds.
float PickableTransformerStockpiler::WorkTime() const {
  return _stockpilerDefinition ? _stockpilerDefinition->ModifyingDurationPerItem / Divisor() : 1;
}

// Returns how many entries of results were filled; the rest are left untouched. A full input pile
// answers 0, which is how the machine stops deliveries.
int PickableTransformerStockpiler::GetRequiredPickableDefinition(
    std::array<DefinitionPtr, Interactables::kMaxRequiredKinds>& results) {
  if (!_stockpilerDefinition || !_stockpilerDefinition->Ruleset) return 0;
  if (_unmodifiedPickables.Count() >= _stockpilerDefinition->RowColumnHeight.GetCapacity()) return 0;
  results[0] = _stockpilerDefinition->Ruleset->Input;
  return 1;
}

// Tests neither the kind nor the room left, so callers must go by GetRequiredPickableDefinition
// first. The place is worked out before Push, while Count still excludes this good.
void PickableTransformerStockpiler::CollectFromInventory(Pickable& pickable) {
  if (!_stockpilerDefinition) return;
  platform::Object& pivot = _unmodifiedStockpilePoint ? *_unmodifiedStockpilePoint : object();
  JumpOntoPile(pickable, PilePlace(pivot, _unmodifiedPickables.Count(), _stockpilerDefinition->RowColumnHeight),
               _stockpilerDefinition->JumpHeight, _stockpilerDefinition->JumpDuration);
  _unmodifiedPickables.Push(pickable);
}

// Converts one input at a time, and the timer moves only while an input is waiting.
void PickableTransformerStockpiler::EveryFrame() {
  if (!_stockpilerDefinition || !_stockpilerDefinition->Ruleset) return;
  if (_unmodifiedPickables.Count() == 0) return;
  // The frame that reaches the work time still returns; the conversion comes on the next one. With
  // a work time of 0.1 and frames of 0.04, the timer goes 0.04, 0.08, 0.12 and the fourth frame
  // converts. The excess is dropped, not carried over.
  if (_currentModifiedItemTimer < WorkTime()) {
    _currentModifiedItemTimer += engine().time().deltaTime;
    return;
  }
  _currentModifiedItemTimer = 0;
  // Not null, since Count was above 0 a moment ago. The latest input is used first.
  Pickable* input = _unmodifiedPickables.Pop();
  // Read before the input is sent off to its pool, because the products start their jump from
  // where it lay.
  const platform::Vec3 from = input->object().position();
  Helpers::TweenHelper::DisappearSlowlyToPool(*input);
  const DefinitionPtr& output = _stockpilerDefinition->Ruleset->Output;
  if (!output || !output->Pool) return;
  platform::Object& pivot = _modifiedStockpilePoint ? *_modifiedStockpilePoint : object();
  int made = 0;
  // Count is asked again for each product, so each gets a place of its own: with 4 goods in the
  // output pile and OutputCount 3, they land on places 4, 5 and 6. A pool with nothing to give
  // ends the loop early.
  for (int i = 0; i < OutputCount(); ++i) {
    Pickable* p = output->Pool->TakeFromPool();
    if (!p) break;
    p->object().SetParent(nullptr, true);
    p->object().SetPosition(from);
    JumpOntoPile(*p, PilePlace(pivot, _modifiedPickables.Count(), _stockpilerDefinition->RowColumnHeight),
                 _stockpilerDefinition->JumpHeight, _stockpilerDefinition->JumpDuration);
    _modifiedPickables.Push(*p);
    ++made;
  }
  // Carries the number really made, which can be below OutputCount and even 0.
  Converted.Raise(made);
}

void PickableDefinitionCountPair::Describe(platform::TypeBuilder<PickableDefinitionCountPair>& t) {
  t.Field("PickableDefinition", &PickableDefinitionCountPair::PickableDefinition);
  t.Field("Count", &PickableDefinitionCountPair::Count, 1, 1000);
}

void MultipleConditionRuleset::Describe(platform::TypeBuilder<MultipleConditionRuleset>& t) {
  t.Field("Inputs", &MultipleConditionRuleset::Inputs);
  t.Field("Output", &MultipleConditionRuleset::Output);
}

void MultipleConditionRuleset::Check(platform::LoadContext& ctx) {
  std::vector<DefinitionPtr> kinds;
  for (auto& in : Inputs) kinds.push_back(in.PickableDefinition);
  CheckKinds(ctx, kinds, "a recipe");
  // Compares each pair once. A kind may appear only once because CollectFromInventory lowers the
  // first matching row and stops; a second row of that kind would never reach 0 and the batch
  // would never be made. Missing kinds are skipped, as CheckKinds has already reported them.
  for (size_t i = 0; i < kinds.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (kinds[i] && kinds[i] == kinds[j]) ctx.Error("a recipe lists " + kinds[i]->path + " twice");
  if (!Output.PickableDefinition) ctx.Error("a recipe needs the kind it makes");
}

void MultipleConditionDefinition::Describe(platform::TypeBuilder<MultipleConditionDefinition>& t) {
  t.Field("Ruleset", &MultipleConditionDefinition::Ruleset);
  t.Field("RowColumnHeight", &MultipleConditionDefinition::RowColumnHeight);
  t.Field("JumpHeight", &MultipleConditionDefinition::JumpHeight, 0.0f, 10.0f);
  t.Field("JumpDuration", &MultipleConditionDefinition::JumpDuration, 0.01f, 2.0f);
  t.Field("InventoryFeedingInterval", &MultipleConditionDefinition::InventoryFeedingInterval, 0.01f, 2.0f);
  t.Field("CollectingFromInventoryInterval", &MultipleConditionDefinition::CollectingFromInventoryInterval, 0.01f,
          2.0f);
}

void MultipleConditionDefinition::Check(platform::LoadContext& ctx) {
  if (!Ruleset) ctx.Error("a recipe machine needs its recipe");
}

void PickableTransformerMultipleCondition::Describe(platform::TypeBuilder<PickableTransformerMultipleCondition>& t) {
  t.Field("_multipleConditionDefinition", &PickableTransformerMultipleCondition::_multipleConditionDefinition);
}

// The pointer is borrowed from the definition, so it must not be kept longer than the definition
// holds its ruleset.
const MultipleConditionRuleset* PickableTransformerMultipleCondition::Ruleset() const {
  return _multipleConditionDefinition ? _multipleConditionDefinition->Ruleset.get() : nullptr;
}

// Returns 0 for a kind outside the recipe as well as for one fully delivered. It can be negative
// when more goods arrived than the batch needed.
int PickableTransformerMultipleCondition::Needed(const DefinitionPtr& kind) const {
  for (auto& [k, n] : _neededResources)
    if (k == kind) return n;
  return 0;
}

// Starts a new batch from the full recipe counts. A surplus from the last batch is not carried
// over. The list is rebuilt, so references and iterators into it end here.
void PickableTransformerMultipleCondition::ResetNeeds() {
  _neededResources.clear();
  if (const MultipleConditionRuleset* r = Ruleset())
    for (auto& in : r->Inputs)
      if (in.PickableDefinition) _neededResources.emplace_back(in.PickableDefinition, in.Count);
}

// Until this has run the list of needs is empty, so the machine asks for nothing.
void PickableTransformerMultipleCondition::OnWake() { ResetNeeds(); }

// Kinds already complete are left out and the others move up: with wood at 0 and stone at 2,
// results[0] is stone and the return value is 1.
int PickableTransformerMultipleCondition::GetRequiredPickableDefinition(
    std::array<DefinitionPtr, Interactables::kMaxRequiredKinds>& results) {
  int n = 0;
  for (auto& [kind, needed] : _neededResources)
    if (needed > 0 && n < Interactables::kMaxRequiredKinds) results[static_cast<size_t>(n++)] = kind;
  return n;
}

// The good counts at the moment it is handed over, not when its jump ends. A kind outside the
// recipe is taken as well, but changes no need and raises no event.
void PickableTransformerMultipleCondition::CollectFromInventory(Pickable& pickable) {
  const MultipleConditionDefinition* d = _multipleConditionDefinition.get();
  // Held in a local because the good is on its way back to the pool from the jump onward, while
  // the kind is still needed below.
  const DefinitionPtr kind = pickable.Definition();
  pickable.object().SetParent(nullptr, true);
  Helpers::TweenHelper::JumpToDisappearIntoPool(pickable, object().position(), d ? d->JumpHeight : 1, 1,
                                                d ? d->JumpDuration : 0.3f);
  for (auto& [k, needed] : _neededResources) {
    if (k != kind) continue;
    --needed;
    // Raised before ProduceOutput, so listeners see this kind reach 0 before the counts start
    // over. A handler must not cause ResetNeeds, since needed refers into the list.
    Collected.Raise(kind, needed);
    if (needed <= 0) ProduceOutput();
    // Leaving at once is required: ProduceOutput may have rebuilt the list this loop is walking.
    return;
  }
}

// Called whenever one kind is complete, and does nothing until all are. For 3 wood and 2 stone,
// the third wood gets here but stone still needs 2; the second stone then makes the batch.
void PickableTransformerMultipleCondition::ProduceOutput() {
  for (auto& [kind, needed] : _neededResources)
    if (needed > 0) return;
  const MultipleConditionRuleset* r = Ruleset();
  // Past this point the definition is known to exist, which is why the loop uses it without a
  // test.
  if (!r) return;
  const DefinitionPtr& out = r->Output.PickableDefinition;
  platform::Object& pivot = _modifiedStockpilePoint ? *_modifiedStockpilePoint : object();
  // A missing output kind or pool makes no goods, and an exhausted pool cuts the batch short; in
  // both cases the needs start over and Produced is raised.
  for (int i = 0; out && out->Pool && i < r->Output.Count; ++i) {
    Pickable* p = out->Pool->TakeFromPool();
    if (!p) break;
    p->object().SetParent(nullptr, true);
    p->object().SetPosition(object().position());
    Helpers::TweenHelper::Jump(
        p->object(), PilePlace(pivot, _spawnedPickables.Count(), _multipleConditionDefinition->RowColumnHeight),
        _multipleConditionDefinition->JumpDuration);
    _spawnedPickables.Push(*p);
  }
  // Done before Produced, so a listener that calls Needed gets the counts of the next batch.
  ResetNeeds();
  Produced.Raise();
}

float PickableTransformerMultipleCondition::CollectingFromInventoryInterval() const {
  return _multipleConditionDefinition ? _multipleConditionDefinition->CollectingFromInventoryInterval : 1;
}

float PickableTransformerMultipleCondition::InventoryFeedingInterval() const {
  return _multipleConditionDefinition ? _multipleConditionDefinition->InventoryFeedingInterval : 1;
}

DefinitionPtr PickableTransformerMultipleCondition::ProductType() const {
  const MultipleConditionRuleset* r = Ruleset();
  return r ? r->Output.PickableDefinition : nullptr;
}

void ConditionMonitorEntity::Describe(platform::TypeBuilder<ConditionMonitorEntity>& t) {
  t.Field("_image", &ConditionMonitorEntity::_image);
  t.Field("_text", &ConditionMonitorEntity::_text);
}

// A kind without a sprite leaves the present picture in place. The number goes to whichever text
// component the object has, or to both.
void ConditionMonitorEntity::Show(const DefinitionPtr& kind, int count) {
  if (_image && kind && kind->Sprite) _image->sprite = kind->Sprite;
  if (!_text) return;
  const std::string s = std::to_string(count);
  if (auto* t = _text->GetComponent<platform::Text>()) t->text = s;
  if (auto* t = _text->GetComponent<platform::Text3D>()) t->text = s;
}

// Reads back what the row displays, asking for Text before Text3D. Empty when there is no text to
// read.
std::string ConditionMonitorEntity::Shown() const {
  if (!_text) return {};
  if (auto* t = _text->GetComponent<platform::Text>()) return t->text;
  if (auto* t = _text->GetComponent<platform::Text3D>()) return t->text;
  return {};
}

void MultipleConditionMonitor::Describe(platform::TypeBuilder<MultipleConditionMonitor>& t) {
  t.Field("_pickableTransformerMultipleCondition", &MultipleConditionMonitor::_pickableTransformerMultipleCondition);
  t.Field("_inputs", &MultipleConditionMonitor::_inputs);
  t.Field("_output", &MultipleConditionMonitor::_output);
}

void MultipleConditionMonitor::OnWake() {
  // A machine set in content wins; otherwise the nearest one is used, starting at this object and
  // going up through its parents.
  if (!_pickableTransformerMultipleCondition)
    for (platform::Object* o = &object(); o && !_pickableTransformerMultipleCondition; o = o->parent())
      _pickableTransformerMultipleCondition = o->GetComponent<PickableTransformerMultipleCondition>();
  const MultipleConditionRuleset* r =
      _pickableTransformerMultipleCondition ? _pickableTransformerMultipleCondition->Ruleset() : nullptr;
  // Row i stands for input i, so the two lists must be equally long. A missing machine or recipe
  // ends here too.
  if (!r || _inputs.size() != r->Inputs.size()) {
    platform::Log::Warning("Not enough text fields to monitor! Add new text fields so monitor can show them (" +
                           object().name + ")");
    gaveUp_ = true;
    return;
  }
  _pickableMonitors.clear();
  for (size_t i = 0; i < r->Inputs.size(); ++i) {
    // Empty row handles are stored as well, so the index still matches the recipe's inputs in
    // OnProduced. The starting numbers come from the recipe, not from the machine's needs, so it
    // does not matter which of the two wakes first.
    _pickableMonitors.emplace_back(r->Inputs[i].PickableDefinition, _inputs[i]);
    if (_inputs[i]) _inputs[i]->Show(r->Inputs[i].PickableDefinition, r->Inputs[i].Count);
  }
  if (_output) _output->Show(r->Output.PickableDefinition, r->Output.Count);
}

// Relies on OnWake having found the machine. The handlers hold a bare this, so OnDisable has to
// remove them before the monitor goes away.
void MultipleConditionMonitor::OnEnable() {
  if (gaveUp_ || !_pickableTransformerMultipleCondition) return;
  collectedSub_ = _pickableTransformerMultipleCondition->Collected.Subscribe(
      [this](const DefinitionPtr& kind, int count) { OnCollected(kind, count); });
  producedSub_ = _pickableTransformerMultipleCondition->Produced.Subscribe([this] { OnProduced(); });
}

void MultipleConditionMonitor::OnDisable() {
  if (_pickableTransformerMultipleCondition) {
    if (collectedSub_) _pickableTransformerMultipleCondition->Collected.Unsubscribe(collectedSub_);
    if (producedSub_) _pickableTransformerMultipleCondition->Produced.Unsubscribe(producedSub_);
  }
  // An id of 0 stands for "not subscribed", so a second OnDisable removes nothing twice. The ids
  // are cleared even when the machine is already gone.
  collectedSub_ = producedSub_ = 0;
}

// A surplus delivery takes the need below 0, for example to -1; the row then shows 0.
void MultipleConditionMonitor::OnCollected(const DefinitionPtr& kind, int count) {
  for (auto& [k, row] : _pickableMonitors)
    if (k == kind && row) row->Show(kind, std::max(0, count));
}

// Puts the full recipe counts back for the next batch. The output row needs no update, as its
// number does not change.
void MultipleConditionMonitor::OnProduced() {
  const MultipleConditionRuleset* r =
      _pickableTransformerMultipleCondition ? _pickableTransformerMultipleCondition->Ruleset() : nullptr;
  if (!r) return;
  for (size_t i = 0; i < _pickableMonitors.size() && i < r->Inputs.size(); ++i)
    if (_pickableMonitors[i].second) _pickableMonitors[i].second->Show(_pickableMonitors[i].first, r->Inputs[i].Count);
}

}  // namespace Pellacore::Tamblewick::Processors::Transformers

namespace Pellacore::Tamblewick::Processors::Sellers {

namespace {
// Fills results from the front and returns how many were written; kinds beyond the array's size
// are left out.
int ListKinds(const std::vector<DefinitionPtr>& kinds,
              std::array<DefinitionPtr, Interactables::kMaxRequiredKinds>& results) {
  const size_t n = std::min(kinds.size(), results.size());
  for (size_t i = 0; i < n; ++i) results[i] = kinds[i];
  return static_cast<int>(n);
}
// Null when there is no main camera.
platform::Object* CameraObject(platform::Engine& e) {
  platform::Camera* c = platform::Camera::Main(e);
  return c ? &c->object() : nullptr;
}
}  // namespace

void SellerFloatingTextDefinition::Describe(platform::TypeBuilder<SellerFloatingTextDefinition>& t) {
  t.Field("IncomeResource", &SellerFloatingTextDefinition::IncomeResource);
  t.Field("PickablesForSale", &SellerFloatingTextDefinition::PickablesForSale);
  t.Field("FloatingTextResourceAnimator", &SellerFloatingTextDefinition::FloatingTextResourceAnimator);
  t.Field("JumpHeight", &SellerFloatingTextDefinition::JumpHeight, 0.0f, 10.0f);
  t.Field("JumpDuration", &SellerFloatingTextDefinition::JumpDuration, 0.01f, 5.0f);
  t.Field("CollectingFromInventoryInterval", &SellerFloatingTextDefinition::CollectingFromInventoryInterval, 0.01f,
          2.0f);
}

void SellerFloatingTextDefinition::Check(platform::LoadContext& ctx) {
  CheckKinds(ctx, PickablesForSale, "a seller");
  // The balance is required, while the floating text is optional: without an animator the sale is
  // still credited.
  if (!IncomeResource) ctx.Error("a seller needs the balance it credits");
}

void PickableSellerFloatingText::Describe(platform::TypeBuilder<PickableSellerFloatingText>& t) {
  t.Field("_definition", &PickableSellerFloatingText::_definition);
}

int PickableSellerFloatingText::GetRequiredPickableDefinition(
    std::array<Inventory::DefinitionPtr, Interactables::kMaxRequiredKinds>& results) {
  return _definition ? ListKinds(_definition->PickablesForSale, results) : 0;
}

// The landing callback runs after this call has returned, when either the good or the seller may
// be gone. It therefore holds handles and tests them instead of keeping references.
void PickableSellerFloatingText::CollectFromInventory(Pickables::Pickable& pickable) {
  platform::Handle<Pickables::Pickable> good(&pickable);
  platform::Handle<PickableSellerFloatingText> self(this);
  Helpers::TweenHelper::Jump(pickable.object(), object().position(), _definition ? _definition->JumpHeight : 2, 1,
                             _definition ? _definition->JumpDuration : 0.4f, [good, self] {
                               if (!good) return;
                               // Read before the release, since a pooled good may be taken and
                               // changed by someone else.
                               const int value = good->SellValue();
                               good->ReleaseToPool();
                               // Comes after the release, so a good whose seller has gone still
                               // returns to its pool, but earns nothing.
                               if (!self || !self->_definition) return;
                               const SellerFloatingTextDefinition& d = *self->_definition;
                               // The balance is read at landing, so goods in the air together add
                               // up: from 100, goods worth 5 and 8 give 105 and then 113.
                               if (d.IncomeResource)
                                 d.IncomeResource->RuntimeValue(d.IncomeResource->RuntimeValue() + value);
                               if (d.FloatingTextResourceAnimator)
                                 d.FloatingTextResourceAnimator->Play(self->object(), CameraObject(self->engine()),
                                                                      value);
                             });
}

void SellerFloatingImageDefinition::Describe(platform::TypeBuilder<SellerFloatingImageDefinition>& t) {
  t.Field("PickablesForSale", &SellerFloatingImageDefinition::PickablesForSale);
  t.Field("FloatingImageResourceAnimator", &SellerFloatingImageDefinition::FloatingImageResourceAnimator);
  t.Field("JumpHeight", &SellerFloatingImageDefinition::JumpHeight, 0.0f, 10.0f);
  t.Field("JumpDuration", &SellerFloatingImageDefinition::JumpDuration, 0.01f, 5.0f);
  t.Field("CollectingFromInventoryInterval", &SellerFloatingImageDefinition::CollectingFromInventoryInterval, 0.01f,
          2.0f);
}

void SellerFloatingImageDefinition::Check(platform::LoadContext& ctx) {
  CheckKinds(ctx, PickablesForSale, "a seller");
  // Required here, unlike in the text seller: the value is passed on only through the animator, so
  // without one a sale would bring in nothing.
  if (!FloatingImageResourceAnimator) ctx.Error("an image seller needs the icons that carry its money");
}

void PickableSellerFloatingImage::Describe(platform::TypeBuilder<PickableSellerFloatingImage>& t) {
  t.Field("_definition", &PickableSellerFloatingImage::_definition);
}

int PickableSellerFloatingImage::GetRequiredPickableDefinition(
    std::array<Inventory::DefinitionPtr, Interactables::kMaxRequiredKinds>& results) {
  return _definition ? ListKinds(_definition->PickablesForSale, results) : 0;
}

// Works like the text seller up to the landing, but never touches a balance itself; the value goes
// to the animator's Play.
void PickableSellerFloatingImage::CollectFromInventory(Pickables::Pickable& pickable) {
  platform::Handle<Pickables::Pickable> good(&pickable);
  platform::Handle<PickableSellerFloatingImage> self(this);
  pickable.object().SetParent(nullptr, true);
  Helpers::TweenHelper::Jump(pickable.object(), object().position(), _definition ? _definition->JumpHeight : 2, 1,
                             _definition ? _definition->JumpDuration : 0.4f, [good, self] {
                               if (!good) return;
                               const int value = good->SellValue();
                               // Taken before the release, because the icon starts from where the
                               // good landed.
                               const platform::Vec3 at = good->object().position();
                               good->ReleaseToPool();
                               if (!self || !self->_definition || !self->_definition->FloatingImageResourceAnimator)
                                 return;
                               // A point that cannot be projected gives no value; the icon then
                               // starts at screen position 0, 0 and the value is still passed on.
                               const platform::Vec3 screen =
                                   platform::WorldToScreenPoint(self->engine(), at).value_or(platform::Vec3(0));
                               self->_definition->FloatingImageResourceAnimator->Play({screen.x, screen.y, 0}, value);
                             });
}

}  // namespace Pellacore::Tamblewick::Processors::Sellers
