#include "run/zombie_manager.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "combat/enemy_agent.h"
#include "combat/res.h"
#include "platform/anim/animation.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"
#include "progress/data.h"
#include "progress/run_clock.h"
#include "progress/sound.h"
#include "run/level.h"

using namespace platform;

namespace Kavrel {

EngineSingleton<ZombieManager> ZombieManager::instance;

namespace {
constexpr const char* kBossMusic = "SFX/Gameplay/ThemeBoss";
constexpr float kSummonPeriod = 1;

int PlayerMap() { return DATA::d ? DATA::d->playerData.playerMap : 0; }
}  // namespace

void ZombieManager::Describe(TypeBuilder<ZombieManager>& t) {
  t.Field("ZombieList", &ZombieManager::ZombieList);
  t.Field("minZombie", &ZombieManager::minZombie);
  t.Field("maxZombie", &ZombieManager::maxZombie);
  t.Field("zombieTemplates", &ZombieManager::zombieTemplates);
  t.Field("weaponizeZombies", &ZombieManager::weaponizeZombies);
  t.Field("bossZombies", &ZombieManager::bossZombies);
  t.Field("vehicles", &ZombieManager::vehicles);
  t.Field("player", &ZombieManager::player);
  t.Field("zombieRoot", &ZombieManager::zombieRoot);
  t.Field("driving", &ZombieManager::driving);
  t.Field("zombieCollection", &ZombieManager::zombieCollection);
  t.Operation("SummonZombie", &ZombieManager::SummonZombie);
  t.Operation("CheckZombiesLocation", &ZombieManager::CheckZombiesLocation);
  t.Operation("SummonWeponizeZombie", &ZombieManager::SummonWeponizeZombie);
  t.Operation("SummonBossZombie", &ZombieManager::SummonBossZombie);
  t.Operation("SpawnVehicle", &ZombieManager::SpawnVehicle);
}

void ZombieManager::RefillFor(int m, int playerMap, int& minCount, int& maxCount, int& collection) {
  const bool later = playerMap >= 1;
  if (m <= 0) {
    minCount = 3, maxCount = 6, collection = 1;
  } else if (m == 1) {
    minCount = 6, maxCount = 12, collection = 2;
  } else if (m <= 3) {
    minCount = 12, maxCount = 24;
    if (later) collection = 3;
  } else if (m <= 5) {
    minCount = 18, maxCount = 30;
    if (later) collection = 4;
  } else if (m <= 10) {
    minCount = 30, maxCount = 40;
    if (later) collection = 4;
  } else {
    minCount = 35, maxCount = 50;
    if (later) collection = 4;
  }
}

void ZombieManager::OnStart() {
  instance = this;
  Engine& e = engine();
  // Zombies do not push each other: their bodies are kinematic and the crowd keeps them apart.
  // Left on, every strike's lunge (a dynamic body for a tenth of a second) and every claw's
  // trigger would meet each neighbour of a packed horde, hundreds of thousands of pairs a step.
  e.ServerOf<PhysicsServer>().IgnoreLayerCollision(kEnemyLayer, kEnemyLayer, true);
  startedAt_ = e.time().time;
  if (!ZombieList) ZombieList = RES::EnemyList();
  if (auto level = LevelSO::ForMap(e, PlayerMap())) timeGame_ = level->timeGame;
  InvokeRepeating("SummonZombie", 0, kSummonPeriod);
  InvokeRepeating("CheckZombiesLocation", 0, kSummonPeriod);
  InvokeRepeating("SummonWeponizeZombie", kWeaponizedPeriod, kWeaponizedPeriod);
  Invoke("SummonBossZombie", kBossAt);
  if (Object* p = player.get(); p && !driving) driving = p->Find("Driving");
}

void ZombieManager::OnWake() { engine().directory().Register<ISummoner>(*this); }

void ZombieManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  engine().directory().Leave<ISummoner>(*this);
}

int ZombieManager::MinutesSurvived() const {
  Engine& e = engine();
  double survived = e.time().time - startedAt_;
  if (const IRunClock* clock = e.directory().Find<IRunClock>(Reach::Active); clock && timeGame_ > 0)
    survived = static_cast<double>(timeGame_) - static_cast<double>(clock->GetTimeRemain());
  return static_cast<int>(std::trunc(survived / 60.0));
}

bool ZombieManager::RunOver() const {
  const IRunEnd* end = engine().directory().Find<IRunEnd>(Reach::Active);
  return end && end->IsGameover();
}

bool ZombieManager::IsDriving() const {
  Object* d = driving.get();
  const IDriver* driver = d ? d->GetComponent<IDriver>() : nullptr;
  return driver && driver->IsDriving();
}

int ZombieManager::alive() const { return ZombieList ? static_cast<int>(ZombieList->items.size()) : 0; }

Quat ZombieManager::RandomYaw() {
  const int degrees = engine().random().Range(0, 359);
  return glm::angleAxis(glm::radians(static_cast<float>(degrees)), Vec3(0, 1, 0));
}

Vec3 ZombieManager::RingPoint(float height) {
  Random& random = engine().random();
  auto axis = [&random] {
    const int r = random.Range(0, 99);
    return static_cast<float>(r > 50 ? random.Range(-30, -26) : random.Range(25, 29));
  };
  const float x = axis();
  const float z = axis();
  Vec3 base = player ? player->position() : Vec3(0);
  return base + Vec3(x, height, z);
}

Object* ZombieManager::Place(const Template& t, Vec3 at, Quat turn, bool parented) {
  if (!t.root()) return nullptr;
  Object* o = engine().Instantiate(*t.root(), at, turn);
  if (parented && zombieRoot) o->SetParent(zombieRoot.get(), true);
  return o;
}

void ZombieManager::SummonZombie() {
  if (RunOver() || !player) return;
  RefillFor(MinutesSurvived(), PlayerMap(), minZombie, maxZombie, zombieCollection);
  if (alive() > minZombie) return;
  const int templates = static_cast<int>(zombieTemplates.size());
  if (templates == 0) {
    if (!warnedCollection_) Log::Warning("ZombieManager: no zombie templates to summon");
    warnedCollection_ = true;
    return;
  }
  int eligible = zombieCollection;
  if (eligible > templates) {
    if (!warnedCollection_)
      Log::Warning("ZombieManager: " + std::to_string(eligible) + " templates are eligible but only " +
                   std::to_string(templates) + " are authored; the draw keeps to those");
    warnedCollection_ = true;
    eligible = templates;
  }
  Random& random = engine().random();
  for (int n = 0; n < maxZombie; ++n) {
    const int i = eligible > 0 ? random.Index(eligible) : 0;
    const int dx = random.Range(-10, 9);
    const int dz = random.Range(-10, 9);
    Vec3 dir(static_cast<float>(dx), 0, static_cast<float>(dz));
    const float length = glm::length(dir);
    dir = length > 1e-5f ? dir / length : Vec3(0);
    const int distance = random.Range(35, 39);
    const Vec3 at = player->position() + dir * static_cast<float>(distance);
    const Quat turn = RandomYaw();
    Object* zombie = Place(*zombieTemplates[static_cast<size_t>(i)], at, turn, false);
    if (!zombie) continue;
    if (auto* agent = zombie->GetComponent<NavAgent>()) agent->speed += random.Range(-1.0f, 1.0f);
    if (zombieRoot) zombie->SetParent(zombieRoot.get(), true);
    ++summoned;
  }
}

void ZombieManager::CheckZombiesLocation() {
  if (RunOver() || !player || !ZombieList) return;
  const bool drivingNow = IsDriving();
  const float limit = drivingNow ? kLeashDriving : kLeashOnFoot;
  const Vec3 here = player->position();
  const Vec3 ahead = here + player->forward() * (drivingNow ? kReturnDriving : kReturnOnFoot);
  const std::vector<Handle<Object>> members = ZombieList->items;
  for (const Handle<Object>& h : members) {
    Object* zombie = h.get();
    if (!zombie || zombie->destroyed() || glm::distance(zombie->position(), here) <= limit) continue;
    if (auto* agent = zombie->GetComponent<NavAgent>()) agent->SetEnabled(false);
    zombie->SetPosition(ahead);
  }
}

void ZombieManager::SummonWeponizeZombie() {
  if (RunOver() || !player || PlayerMap() < kWeaponizedMinMap) return;
  if (weaponizeZombies.empty()) {
    Log::Warning("ZombieManager: no armed zombie templates");
    return;
  }
  Random& random = engine().random();
  for (int n = 0; n < 3; ++n) {
    const auto& t = weaponizeZombies[static_cast<size_t>(random.Index(static_cast<int>(weaponizeZombies.size())))];
    const Vec3 at = RingPoint(0);
    if (Place(*t, at, RandomYaw(), true)) ++summoned;
  }
}

void ZombieManager::SummonBossZombie() {
  if (RunOver() || !player) return;
  if (bossZombies.empty()) {
    Log::Warning("ZombieManager: no boss templates; no boss comes");
    return;
  }
  if (SFXManager* sound = SFXManager::s; sound && &sound->engine() == &engine()) {
    sound->StopMusic();
    sound->PlayMusic(kBossMusic);
  }
  size_t index = static_cast<size_t>(std::max(0, PlayerMap()));
  if (index >= bossZombies.size()) {
    Log::Warning("ZombieManager: no boss for map " + std::to_string(index) + "; the last one comes");
    index = bossZombies.size() - 1;
  }
  const Vec3 at = RingPoint(0);
  Object* boss = Place(*bossZombies[index], at, RandomYaw(), false);
  if (!boss) return;
  boss->name = "Boss";
  if (zombieRoot) boss->SetParent(zombieRoot.get(), true);
  if (auto* animator = boss->GetComponentInChildren<Animator>()) animator->SetSpeed(kBossAnimatorSpeed);
  ++summoned;
  bossSummoned = true;
}

void ZombieManager::SpawnVehicle() {
  if (vehicles.empty()) {
    Log::Warning("ZombieManager: no car templates to replace a wreck");
    return;
  }
  Random& random = engine().random();
  const auto& t = vehicles[static_cast<size_t>(random.Index(static_cast<int>(vehicles.size())))];
  const Vec3 at = RingPoint(kCarHeight);
  Place(*t, at, RandomYaw(), false);
}

// The end screen holds the horde where it stands: no agent decides again and no crowd agent walks.
void ZombieManager::FreezeZombies() {
  if (!ZombieList) return;
  for (const auto& h : ZombieList->items) {
    platform::Object* z = h.get();
    if (!z) continue;
    if (auto* brain = z->GetComponent<EnemyAgent>()) brain->SetEnabled(false);
    if (auto* walker = z->GetComponent<platform::NavAgent>()) walker->SetEnabled(false);
  }
}

}  // namespace Kavrel
