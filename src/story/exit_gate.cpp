/*
 * Carries a reward from the gate that offers it to the player who earns it. A gate rolls a row of
 * the reward table and shows its model; entering the gate stores the choice in the saved record
 * and asks LevelManager for the next room. Once that room is cleared, LevelManager reads the
 * choice back and shows it on a Reward, which pays out on touch and destroys itself. The table is
 * the shared key: it links the id, the model's name and the recorded value for all of them.
 */
#include "story/exit_gate.h"

#include "combat/health_system.h"
#include "combat/res.h"
#include "platform/core/services.h"
#include "platform/physics/collider.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/sound.h"
#include "run/guidance.h"
#include "run/run_player.h"
#include "story/level_manager.h"

namespace Kavrel {
using namespace platform;

// For the emotion rows the id is also the asset name under "Skill/", so its spelling and capitals
// matter. The number of rows has to agree with the range drawn in ExitGate::Roll.
const std::array<RewardRow, 9>& RewardTable() {
  static const std::array<RewardRow, 9> table{{
      {"darkness", "Darkness", RewardChosen::darkness},
      {"keys", "Key", RewardChosen::keys},
      {"goldSoul", "GoldCoin", RewardChosen::goldSoul},
      {"heart", "Heal", RewardChosen::heart},
      {"Anger", "AngerSkill", RewardChosen::anger},
      {"Calm", "CalmSkill", RewardChosen::calm},
      {"Courage", "CourageSkill", RewardChosen::courage},
      {"Determination", "DeterminationSkill", RewardChosen::determination},
      {"Joy", "JoySkill", RewardChosen::joy},
  }};
  return table;
}

const RewardRow* RewardRowOf(std::string_view id) {
  for (const RewardRow& row : RewardTable())
    if (id == row.id) return &row;
  return nullptr;
}

const RewardRow* RewardRowOf(RewardChosen chosen) {
  for (const RewardRow& row : RewardTable())
    if (row.chosen == chosen) return &row;
  return nullptr;
}

// A range test on the enum's values, so it holds only while the five emotions stay contiguous from
// anger to joy.
bool IsEmotion(RewardChosen chosen) {
  return static_cast<int>(chosen) >= static_cast<int>(RewardChosen::anger) &&
         static_cast<int>(chosen) <= static_cast<int>(RewardChosen::joy);
}

// The name must match exactly. A model that matches no child leaves all of them hidden, and a
// holder without a "Wrapper" is left as it is.
void ShowOnlyModel(Object& holder, std::string_view model) {
  Object* wrapper = holder.Find("Wrapper");
  if (!wrapper) return;
  for (Object* child : wrapper->children()) child->SetActive(child->name == model);
}

namespace {
std::shared_ptr<SkillSO> EmotionGroup(Engine& e, std::string_view id) {
  auto loaded = e.assets().TryLoad<SkillSO>("Skill/" + std::string(id));
  if (!loaded) Log::Warning(loaded.Reason());
  return loaded.asset;
}

// The flag has to go off along with the arrow, because the arrow's own frame would show it again
// while isActive is set.
void ArrowOff() {
  LevelManager* level = LevelManager::Instance;
  if (!level || !level->arrow) return;
  if (auto* arrow = level->arrow->GetComponent<Arrow>()) {
    arrow->isActive = false;
    arrow->Deactivate();
  }
}
}  // namespace

// ---- Exit gate ----

void ExitGate::Describe(TypeBuilder<ExitGate>& t) {
  t.Field("id", &ExitGate::id);
  t.Operation("Refresh", &ExitGate::Refresh);
}

void ExitGate::OnEnable() { Roll(); }
void ExitGate::Refresh() { Roll(); }

// Sets id, skill and model together so they always describe the same row. Row 4 gives "Anger",
// loads "Skill/Anger" and shows "AngerSkill"; row 1 gives "keys", clears the skill and shows
// "Key".
void ExitGate::Roll() {
  const RewardRow& row = RewardTable()[static_cast<size_t>(engine().random().Range(0, 8))];
  id = row.id;
  skill = IsEmotion(row.chosen) ? EmotionGroup(engine(), row.id) : nullptr;
  ShowOnlyModel(object(), row.model);
}

void ExitGate::OnTriggerEnter(Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  LevelManager* level = LevelManager::Instance;
  // Only raised gates lead on, and only the first one entered in a room is its choice.
  if (level && !level->gatesUp()) return;
  if (level) level->InitLevel();
  if (DATA* store = DATA::d) {
    // LevelManager::DropReward reads this value when the next room is cleared, then resets it to
    // none.
    if (const RewardRow* row = RewardRowOf(id)) store->playerData.rewardChosen = row->chosen;
    store->SaveData();
  }
  // NextRoom lowers the gates, so the gatesUp check above turns away a second gate touched in the
  // same room.
  if (level) level->NextRoom();
}

// ---- First reward ----

void FirstReward::Describe(TypeBuilder<FirstReward>& t) {
  t.Field("id", &FirstReward::id);
  t.Field("radius", &FirstReward::radius);
}

void FirstReward::OnEnable() {
  player = ActivePlayer(engine());
  Spin(this);
}

// Takes a handle instead of using `this`, since the component can be destroyed during a wait. At
// 10 degrees every 100 ms a full turn takes about 3.6 seconds, and the loop ends when the wrapper
// is gone.
Task FirstReward::Spin(Handle<FirstReward> self) {
  co_await WaitMs(100);
  if (!self) co_return;
  self->skill = EmotionGroup(self->engine(), self->id);
  ShowOnlyModel(self->object(), self->id + "Skill");
  Handle<Object> wrapper = self->object().Find("Wrapper");
  while (wrapper) {
    wrapper->SetLocalRotation(EulerDegrees({0, kStepDegrees, 0}) * wrapper->localRotation());
    co_await WaitMs(kStepMs);
  }
}

// ---- Hint ----

void Hint::OnTriggerEnter(Collider& other) {
  if (other.object().CompareTag("Player")) ArrowOff();
}

// ---- The dropped reward ----

void Reward::Describe(TypeBuilder<Reward>& t) {
  t.Field("darkness", &Reward::darkness);
  t.Field("keys", &Reward::keys);
  t.Field("goldSoul", &Reward::goldSoul);
  t.Field("heal", &Reward::heal);
}

// A kind without a row, such as none, is stored but leaves the models as they were.
void Reward::Show(RewardChosen chosen) {
  kind = chosen;
  if (const RewardRow* row = RewardRowOf(chosen)) ShowOnlyModel(object(), row->model);
}

// The flag is set before anything is paid, so a second touch before the object is gone grants
// nothing. The object is used up even when a branch finds nothing to give, for example with no
// player to heal.
void Reward::Grant() {
  if (granted || kind == RewardChosen::none) return;
  granted = true;
  DATA* store = DATA::d;
  CurrencyUI* bar = CurrencyUI::currencyUI;
  // The currency bar takes the reward when there is one; otherwise the record is changed and saved
  // directly, where "darkness" adds coins and the other id adds keys.
  auto currency = [&](const char* id, int value) {
    if (bar) bar->InitRewardCurrrency(id, value);
    else if (store) {
      if (std::string_view(id) == "darkness") store->playerData.ModifyCoin(value);
      else store->playerData.ModifyKeys(value);
      store->SaveData();
    }
  };
  switch (kind) {
    case RewardChosen::darkness: currency("darkness", darkness); break;
    case RewardChosen::keys: currency("keys", keys); break;
    case RewardChosen::goldSoul:
      if (store) {
        store->playerData.ModifyGoldSoul(goldSoul);
        store->SaveData();
      }
      // Refreshed after the wallet has changed, so that the bar can pick up the new amount.
      if (bar) bar->Refresh();
      break;
    case RewardChosen::heart:
      if (Object* p = ActivePlayer(engine()))
        if (auto* health = p->GetComponent<HealthSystem>()) health->RestoreHeal(heal);
      break;
    default: {
      const RewardRow* row = RewardRowOf(kind);
      auto group = row ? EmotionGroup(engine(), row->id) : nullptr;
      if (!group || group->skillOptions.empty() || !store) break;
      const SkillOption& option = group->skillOptions[static_cast<size_t>(
          engine().random().Index(static_cast<int>(group->skillOptions.size())))];
      // Skills are matched by name: one held at level 2 goes to 3, and a new one is added at level
      // 1 with the row's id as its group.
      if (MySkill* held = store->FindMySkill(option.nama)) held->level += 1;
      else store->playerData.mySkills.push_back({row->id, option.nama, 1});
      store->SaveData();
      // The stat sheet is reloaded after the record has the new skill; done earlier, it would miss
      // it.
      if (auto sheet = RES::PlayerData()) sheet->LoadStats();
      break;
    }
  }
  PlaySound("Click");
  ArrowOff();
  engine().Destroy(&object());
}

void Reward::OnTriggerEnter(Collider& other) {
  if (other.object().CompareTag("Player")) Grant();
}

}  // namespace Kavrel
