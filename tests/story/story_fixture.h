#pragma once
// The story's scenes on the game's own content: the room run "LevelScene" and the home
// "MainWithUI", with a record on disk, and the moves a player makes there (standing in a gate,
// killing the wave, dying).
#include <gtest/gtest.h>

#include <string>

#include "combat/health_system.h"
#include "hub/hub_fixture.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "story/exit_gate.h"
#include "story/level_manager.h"
#include "story/place.h"
#include "story/ui_manager.h"

namespace testkit {

class StoryTest : public HubTest {
 public:
  explicit StoryTest(const std::string& folder) : HubTest(folder) {}

  Kavrel::LevelManager* Level() { return Kavrel::LevelManager::Instance; }
  Kavrel::UIManager* Home() { return Kavrel::UIManager::Instance; }
  platform::Object* Player() { return engine->FindWithTag("Player"); }

  // Every standing enemy of the room falls.
  void KillWave() {
    for (platform::Object* o : engine->FindAllWithTag("Enemy"))
      if (auto* h = o->GetComponent<Kavrel::HealthSystem>(); h && !h->isDie) h->TakeDamage(1000000);
  }
  // Fights the room until it is cleared (or `seconds` pass): each wave falls as it comes.
  void ClearRoom(double seconds = 30) {
    for (double t = 0; t < seconds; t += 0.1) {
      KillWave();
      RunFor(0.1);
      Kavrel::LevelManager* level = Level();
      if (!level || level->isRewardSpawn) return;
    }
  }
  // The player walks into a gate: put it there and let the trigger see it.
  void EnterGate(platform::Object* gate) {
    ASSERT_NE(gate, nullptr);
    for (int i = 0; i < 40 && gate->position().y < -0.01f; ++i) RunFor(0.1);  // the gates rise over 2 s
    const platform::Vec3 at = gate->position();
    Kavrel::PlaceAt(*Player(), {at.x, 0, at.z});
    RunFor(0.2);
  }
  platform::Object* Gate(const std::string& name) { return engine->Find("Room/" + name); }
  // The player walks into a zone and stands there until it acts.
  void StandIn(const std::string& zone, double seconds = 2) {
    platform::Object* z = engine->Find(zone);
    ASSERT_NE(z, nullptr) << zone;
    Kavrel::PlaceAt(*Player(), {z->position().x, 0, z->position().z});
    RunFor(seconds);
  }
  // The state the player's animator shows (its poses: lying, landing, standing).
  std::string PoseOf(platform::Object* player) {
    auto* animator = player->GetComponentInChildren<platform::Animator>(true);
    return animator ? animator->currentStateName() : "";
  }
};

}  // namespace testkit
