#pragma once
// The room run's small parts: the exit gates that offer a reward for the next room, the first
// reward's spinning emotion, the hint that switches the arrow off, and the reward dropped in a
// cleared room that grants once on touch.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "combat/skill_so.h"
#include "platform/core/engine.h"
#include "platform/core/task.h"
#include "progress/player_data.h"

namespace Kavrel {

using RewardChosen = PlayerData::RewardChosen;

// One row of the gates' reward table: the id shown, the model under "Wrapper", the record's value.
struct RewardRow {
  const char* id;
  const char* model;
  RewardChosen chosen;
};
const std::array<RewardRow, 9>& RewardTable();
// The row of an id or of a chosen reward; none outside the table.
const RewardRow* RewardRowOf(std::string_view id);
const RewardRow* RewardRowOf(RewardChosen chosen);
// The five emotion skill groups ("Anger" .. "Joy") are the rows from 4 on.
bool IsEmotion(RewardChosen chosen);

class ExitGate : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.ExitGate";
  static void Describe(platform::TypeBuilder<ExitGate>& t);
  std::string id;
  std::shared_ptr<SkillSO> skill;  // the emotion's group, when the row is one

  // Rolls the gate's reward again (the fateful dice).
  void Refresh();
  void OnEnable() override;
  void OnTriggerEnter(platform::Collider& other) override;

 private:
  void Roll();
};

class FirstReward : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.FirstReward";
  static void Describe(platform::TypeBuilder<FirstReward>& t);
  std::string id = "Anger";
  float radius = 1.5f;
  platform::Handle<platform::Object> player;
  std::shared_ptr<SkillSO> skill;

  static constexpr int kStepMs = 100;
  static constexpr float kStepDegrees = 10;

  void OnEnable() override;

 private:
  static platform::Task Spin(platform::Handle<FirstReward> self);
};

class Hint : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Hint";
  static void Describe(platform::TypeBuilder<Hint>& t) { (void)t; }
  void OnTriggerEnter(platform::Collider& other) override;
};

// "Reward/Reward": the reward chosen at the last gate, dropped in a cleared room. The player's
// touch grants it once: currencies through the currency bar's reward path, gold souls to the
// wallet, "Heal" heals, an emotion gives a skill of its group.
class Reward : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Reward";
  static void Describe(platform::TypeBuilder<Reward>& t);
  RewardChosen kind = RewardChosen::none;
  int darkness = 25, keys = 3, goldSoul = 10;
  float heal = 30;
  bool granted = false;

  // Shows the model of `kind` under "Wrapper".
  void Show(RewardChosen chosen);
  void Grant();
  void OnTriggerEnter(platform::Collider& other) override;
};

// Shows only the child `model` of the object's "Wrapper".
void ShowOnlyModel(platform::Object& holder, std::string_view model);

}  // namespace Kavrel
