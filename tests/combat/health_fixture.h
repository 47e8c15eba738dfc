#pragma once
// Health tests: an engine on small health fixtures with a sound service, and fakes of the run's
// components that health reaches through their interfaces (the run clock, the end screen, the
// summoner, the enemy agent, the driver, the mover). The map asset and the weapon pickup are the
// game's own types.
#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/links.h"
#include "run/level.h"
#include "run/pickups.h"
#include "fixture.h"
#include "platform/anim/animation.h"
#include "platform/anim/register.h"
#include "platform/audio/audio.h"
#include "platform/audio/register.h"
#include "platform/fx/fx.h"
#include "platform/physics/physics.h"
#include "progress/sound.h"

namespace health_test {

// Fakes of the run's components that health reaches through combat/links.h: they record what they
// were asked to do.
struct RunClock : platform::Component, Kavrel::IRunClock {
  static constexpr const char* kTypeName = "Test.RunClock";
  void OnWake() override { engine().directory().Register<Kavrel::IRunClock>(*this); }
  bool FxHitOrDie = false;
  int coinGain = 0;
  int enemyCount = 0;
  float timeRemaining = 0;
  platform::Handle<platform::Object> carcam;
  bool HitAndDeathEffects() const override { return FxHitOrDie; }
  void AddCoinGain(int coins) override { coinGain += coins; }
  void AddEnemyCount(int count) override { enemyCount += count; }
  platform::Object* CarCamera() const override { return carcam.get(); }
  float GetTimeRemain() const override { return timeRemaining; }
  void SetRemainingTime(float seconds) override { timeRemaining = seconds; }
  void RefreshAllVehicle() override {}
};

struct EndScreen : platform::Component, Kavrel::IRunEnd {
  static constexpr const char* kTypeName = "Test.EndScreen";
  void OnWake() override { engine().directory().Register<Kavrel::IRunEnd>(*this); }
  std::vector<bool> results;
  void Gameover(bool won) override { results.push_back(won); }
  bool IsGameover() const override { return !results.empty(); }
};

struct Summoner : platform::Component, Kavrel::ISummoner {
  static constexpr const char* kTypeName = "Test.Summoner";
  void OnWake() override { engine().directory().Register<Kavrel::ISummoner>(*this); }
  int vehiclesAsked = 0;
  void SpawnVehicle() override { ++vehiclesAsked; }
  void SetPlayer(platform::Object*) override {}
  void FreezeZombies() override {}
};

struct Agent : platform::Component, Kavrel::IEnemyAgent {
  static constexpr const char* kTypeName = "Test.Agent";
  int maxHP = 10;
  int deaths = 0;
  struct Hit {
    int damage;
    bool critical;
  };
  std::vector<Hit> hits;
  bool forward = true;
  int MaxHP() const override { return maxHP; }
  // As the real agent does, the hit goes on to the enemy's health as a first hit.
  void TakeDamage(int damage, bool critical) override {
    hits.push_back({damage, critical});
    if (auto* health = object().GetComponent<Kavrel::HealthSystem>(); health && forward)
      health->TakeDamage(damage, critical, true);
  }
  // As the real agent does, a dead enemy leaves the live list at once.
  void Die() override {
    ++deaths;
    if (auto list = Kavrel::RES::EnemyList()) list->Remove(&object());
  }
};

struct Driver : platform::Component, Kavrel::IDriver {
  static constexpr const char* kTypeName = "Test.Driver";
  void OnWake() override { engine().directory().Register<Kavrel::IDriver>(*this); }
  bool isDriving = false;
  platform::Handle<platform::Object> car;
  int exits = 0;
  bool IsDriving() const override { return isDriving; }
  platform::Object* Car() const override { return car.get(); }
  void ExitDrive() override {
    ++exits;
    isDriving = false;
  }
};

struct Mover : platform::Component, Kavrel::IPlayerMover {
  static constexpr const char* kTypeName = "Test.Mover";
  bool canMove = true;
  void SetCanMove(bool on) override { canMove = on; }
};

// The map asset and the dropped pickup are the game's own types.
using Level = Kavrel::LevelSO;
using Pickup = Kavrel::RandomWeapon;

constexpr float kDt = 1.0f / 60.0f;

// Which feedback raised a floating text, by the text size each one is given here.
inline const char* FeedbackName(float size) {
  if (size == 1) return "number";
  if (size == 2) return "heal";
  if (size == 3) return "miss";
  if (size == 4) return "crit";
  return "?";
}

class HealthTest : public combat_test::CombatTest {
 protected:
  std::shared_ptr<Kavrel::PlayerSO> sheet;
  SFXManager* sound = nullptr;
  std::vector<platform::AudioSource*> sources;

  void SetUp() override {
    platform::RegisterFxTypes();
    platform::RegisterPhysicsTypes();
    platform::RegisterAnimTypes();
    platform::RegisterAudioTypes();
    platform::Register<platform::Template>();
    platform::Register<platform::ObjectList>();
    platform::Register<SFXManager>();
    platform::Register<SoundEffect>();
    for (auto reg : {&platform::Register<RunClock>, &platform::Register<EndScreen>, &platform::Register<Summoner>,
                     &platform::Register<Agent>, &platform::Register<Driver>, &platform::Register<Mover>,
                     &platform::Register<Level>, &platform::Register<Pickup>})
      reg();
    Start("tests/combat/health_content");
  }

  void Start(const std::string& content) {
    combat_test::CombatTest::Start(content);
    sheet = Kavrel::RES::PlayerData();
    ASSERT_TRUE(sheet);
    sources.clear();
    MakeSoundService();
  }

  void Frames(int n) { engine->RunFrames(n, kDt); }

  void MakeSoundService() {
    platform::Object* root = engine->CreateObject("SFXManager");
    platform::Object* players = engine->CreateObject("SFX", root);
    for (int i = 0; i < 4; ++i) sources.push_back(players->AddComponent<platform::AudioSource>());
    root->SetActive(false);
    sound = root->AddComponent<SFXManager>();
    sound->sfxPlayer = players;
    root->SetActive(true);
  }

  // An object with a health component and the four floating-text feedbacks under
  // "DamageFeedback"; it starts on the next frame.
  Kavrel::HealthSystem* MakeHealth(const std::string& name, const std::string& tag, platform::Vec3 at = {0, 0, 0}) {
    platform::Object* o = engine->CreateObject(name);
    o->SetTag(tag);
    o->SetPosition(at);
    platform::Object* holder = engine->CreateObject("DamageFeedback", o);
    float size = 1;
    for (const char* child : {"NormalAttack", "Lifesteal", "EvasionText", "CritText"}) {
      auto* fb = engine->CreateObject(child, holder)->AddComponent<platform::FeedbackPlayer>();
      fb->floatingText.enabled = true;
      fb->floatingText.size = size++;
    }
    return o->AddComponent<Kavrel::HealthSystem>();
  }

  // The floating texts raised since the last call, as "feedback:text".
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (auto* t : engine->FindObjectsOfType<platform::Text3D>()) {
      out.push_back(std::string(FeedbackName(t->size)) + ":" + t->text);
      t->object().SetActive(false);
      engine->Destroy(&t->object());
    }
    return out;
  }

  // How many sources play the sound "SFX/" + key now.
  int Playing(const std::string& key) {
    auto sfx = engine->assets().Load<SoundEffect>("SFX/" + key);
    if (!sfx || sfx->clips.empty()) return 0;
    int n = 0;
    for (auto* s : sources) n += s->isPlaying() && s->clip == sfx->clips.front();
    return n;
  }
  void StopSounds() {
    for (auto* s : sources) s->Stop();
  }
};

}  // namespace health_test
