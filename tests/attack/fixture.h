#pragma once
// A small yard on the game's own content for the attack tests: flat ground, the player made from
// its template (mover, health, attacks, targets, weapon holder), the run's weapon slots with their
// buttons, and enemies that record every hit their agent takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/links.h"
#include "combat/res.h"
#include "control/control.h"
#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "progress/data.h"
#include "run/attack_system.h"
#include "run/gun_manager.h"
#include "run/target_system.h"
#include "temp_folder.h"
#include "types.h"

namespace attack_test {

using namespace platform;
using namespace Kavrel;

constexpr float kDt = 1.0f / 60.0f;

// An enemy's brain as the agent will be: a hit goes on to the enemy's health as a first hit, and
// a dead enemy leaves the live list at once. It records each hit with the game time it came at.
struct Agent : Component, IEnemyAgent {
  static constexpr const char* kTypeName = "Test.AttackAgent";
  struct Hit {
    int damage;
    bool critical;
    double at;
  };
  int maxHP = 100000;
  std::vector<Hit> hits;
  std::vector<std::string>* log = nullptr;  // where several enemies note, in order, who was hit
  int MaxHP() const override { return maxHP; }
  void TakeDamage(int damage, bool critical) override {
    hits.push_back({damage, critical, engine().time().time});
    if (log) log->push_back(object().name);
    if (auto* health = object().GetComponent<HealthSystem>()) health->TakeDamage(damage, critical, true);
  }
  void Die() override {
    if (auto list = RES::EnemyList()) list->Remove(&object());
  }
};

// The run's broken-weapon notice, recording the weapons it was shown.
struct BrokenNotice : Component, IWeaponBrokenNotice {
  static constexpr const char* kTypeName = "Test.BrokenNotice";
  void OnWake() override { engine().directory().Register<IWeaponBrokenNotice>(*this); }
  std::vector<std::string> shown;
  void ShowWeaponBroken(std::shared_ptr<WeaponSO> weapon) override { shown.push_back(weapon ? weapon->nama : "?"); }
};

// A car whose driver the test sets.
struct Car : Component, ICar {
  static constexpr const char* kTypeName = "Test.Car";
  Handle<Object> driver;
  Object* getPlayer() const override { return driver.get(); }
  void ExplodedCar() override {}
};

class AttackTest : public ::testing::Test {
 protected:
  std::filesystem::path folder =
      testfs::Path(std::string("attack-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Engine> engine;
  DATA* store = nullptr;
  std::shared_ptr<PlayerSO> sheet;
  Object* player = nullptr;
  AttackSystem* attack = nullptr;
  TargetSystem* targets = nullptr;
  GunManager* guns = nullptr;
  Object* slotRow = nullptr;

  void SetUp() override {
    holdout::RegisterAllTypes();
    Register<Agent>();
    Register<BrokenNotice>();
    Register<Car>();
    std::filesystem::remove_all(folder);
    EngineConfig c;
    c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "content";
    c.dataFolder = folder;
    engine = std::make_unique<Engine>(c);
    store = engine->CreateObject("Store")->AddComponent<DATA>();
    sheet = RES::PlayerData();
    ASSERT_TRUE(sheet);
    Object* ground = engine->CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->SetLocalScale({200, 1, 200});
    ground->AddComponent<BoxCollider>();
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(folder);
  }

  // The player at the origin facing +z, and (unless told otherwise) the run's weapon slots, which
  // start on the first frame with the stat sheet's weapon. Runs one frame.
  void MakePlayer(bool withSlots = true) {
    if (withSlots) {
      Object* canvas = engine->CreateObject("Canvas");
      canvas->AddComponent<RectTransform>();
      canvas->AddComponent<Canvas>();
      slotRow = engine->CreateObject("WeaponSlots", canvas);
      slotRow->AddComponent<RectTransform>();
      Object* o = engine->CreateObject("GunManager");
      o->SetActive(false);
      guns = o->AddComponent<GunManager>();
      guns->defaultWeapon = Weapon("Pistol");
      guns->slotTemplate = engine->assets().Load<Template>("UI/WeaponSlot");
      guns->content = slotRow;
      guns->iconBGActive = engine->assets().Load<Sprite>("Sprites/SlotActive");
      guns->iconBGUnactive = engine->assets().Load<Sprite>("Sprites/SlotInactive");
      o->SetActive(true);
    }
    player = engine->Instantiate("Actors/RunPlayer");
    ASSERT_TRUE(player);
    attack = player->GetComponent<AttackSystem>();
    targets = player->GetComponent<TargetSystem>();
    ASSERT_TRUE(attack && targets);
    Frames(1);
  }

  std::shared_ptr<WeaponSO> Weapon(const std::string& name) {
    return engine->assets().Load<WeaponSO>("Weapon/" + name);
  }

  // Replaces the slots and equips the first, as a resumed run does.
  void Slots(std::vector<WeaponPlayer> slots) {
    guns->weaponPlayers = std::move(slots);
    guns->StartGunManager(false);
  }
  static WeaponPlayer Slot(const std::string& name, int ammo, int max = -1, int asli = -1) {
    if (max < 0) max = ammo;
    if (asli < 0) asli = max;
    return {name, max, ammo, asli, asli};
  }

  // An enemy of the shared list: a capsule tagged "Enemy" with health and a recording agent.
  Agent* MakeEnemy(const std::string& name, Vec3 at) {
    Object* o = engine->CreateObject(name);
    o->SetTag("Enemy");
    o->SetLayer(10);
    o->SetPosition(at);
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->center = {0, 1, 0};
    capsule->radius = 0.45f;
    capsule->height = 2;
    capsule->Refresh();
    auto* agent = o->AddComponent<Agent>();
    o->AddComponent<HealthSystem>();
    RES::EnemyList()->Add(o);
    return agent;
  }

  Object* MakeWall(Vec3 at, Vec3 size, const std::string& tag = "Obstacle") {
    Object* o = engine->CreateObject("Wall");
    o->SetTag(tag);
    o->SetPosition(at);
    o->SetLocalScale(size);
    o->AddComponent<BoxCollider>();
    return o;
  }

  void Frames(int n) { engine->RunFrames(n, kDt); }
  void Seconds(double s) { testkit::RunFor(*engine, s, kDt); }
  // Frames until the condition holds, at most `limit` seconds; false if it never did.
  template <class F>
  bool Until(F&& done, double limit) {
    double end = engine->time().unscaledTime + limit;
    while (!done()) {
      if (engine->time().unscaledTime > end) return false;
      engine->Frame(kDt);
    }
    return true;
  }
  int Count(const std::string& name) {
    int n = 0;
    for (auto& o : engine->objects()) n += o->name == name && !o->destroyed();
    return n;
  }
  HealthSystem* PlayerHealth() { return player->GetComponent<HealthSystem>(); }
  int Buttons() {
    int n = 0;
    for (Object* b : slotRow->children()) n += !b->destroyed();
    return n;
  }
};

}  // namespace attack_test
