/*
 * Drives the horde from calls that OnStart schedules by name. Each scheduled summon first checks
 * that the run is still on and that there is a player, then draws a place near the player, has
 * Ground snap it to reachable mesh, and hands a template to Place. RefillFor turns the minutes
 * survived into the counts the ordinary summon works with, while the shared ZombieList tells how
 * many are alive. A draw that finds no ground costs an ordinary or armed zombie its turn, whereas
 * the boss and the replacement car schedule themselves again.
 */
#include "run/zombie_manager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "combat/enemy_agent.h"
#include "combat/res.h"
#include "platform/anim/animation.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_server.h"
#include "platform/physics/collider.h"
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

// Without a player record this reads as map 0, so the later maps' rows and the armed zombies stay
// off.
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

// Writes straight into the caller's variables. On map 0 the rows from minute 2 on leave
// `collection` untouched, so it keeps the 2 that minute 1 wrote. For example, m = 4 gives 18, 30
// and 4 templates on map 1, but 18, 30 and the earlier 2 on map 0.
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
  // The fallback origin for MinutesSurvived, used when there is no active run clock or no level
  // length.
  startedAt_ = e.time().time;
  if (!ZombieList) ZombieList = RES::EnemyList();
  // Without a level for the map timeGame_ stays 0, which MinutesSurvived takes as "do not use the
  // clock".
  if (auto level = LevelSO::ForMap(e, PlayerMap())) timeGame_ = level->timeGame;
  InvokeRepeating("SummonZombie", 0, kSummonPeriod);
  InvokeRepeating("CheckZombiesLocation", 0, kSummonPeriod);
  InvokeRepeating("SummonWeponizeZombie", kWeaponizedPeriod, kWeaponizedPeriod);
  // Scheduled once. Only a failed search for ground makes SummonBossZombie schedule itself again.
  Invoke("SummonBossZombie", kBossAt);
  if (Object* p = player.get(); p && !driving) driving = p->Find("Driving");
}

void ZombieManager::OnWake() { engine().directory().Register<ISummoner>(*this); }

// The instance is cleared only when it is still this one, so a manager that has started since
// keeps its place.
void ZombieManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  engine().directory().Leave<ISummoner>(*this);
}

// The clock counts down, so the time survived is the level's length minus what remains. With a
// length of 900 s and 700 s left, 200 s have passed, and 200 / 60 truncates to 3 minutes.
int ZombieManager::MinutesSurvived() const {
  Engine& e = engine();
  double survived = e.time().time - startedAt_;
  if (const IRunClock* clock = e.directory().Find<IRunClock>(Reach::Active); clock && timeGame_ > 0)
    survived = static_cast<double>(timeGame_) - static_cast<double>(clock->GetTimeRemain());
  return static_cast<int>(std::trunc(survived / 60.0));
}

// A scene with no active IRunEnd counts as a run that goes on.
bool ZombieManager::RunOver() const {
  const IRunEnd* end = engine().directory().Find<IRunEnd>(Reach::Active);
  return end && end->IsGameover();
}

// A missing "Driving" child, or one without an IDriver, means on foot, which selects the shorter
// leash and return distance in CheckZombiesLocation.
bool ZombieManager::IsDriving() const {
  Object* d = driving.get();
  const IDriver* driver = d ? d->GetComponent<IDriver>() : nullptr;
  return driver && driver->IsDriving();
}

// Counts the entries of the shared list without looking at the objects, so whatever is listed
// there holds back the next refill.
int ZombieManager::alive() const { return ZombieList ? static_cast<int>(ZombieList->items.size()) : 0; }

Quat ZombieManager::RandomYaw() {
  const int degrees = engine().random().Range(0, 359);
  return glm::angleAxis(glm::radians(static_cast<float>(degrees)), Vec3(0, 1, 0));
}

// Each axis is drawn on its own and lies at least 25 units off, on one side or the other. The
// points therefore fall in four diagonal patches, not on a full circle: the nearest, (25, 25), is
// about 35.4 units away across the ground and the farthest, (-30, -30), about 42.4.
Vec3 ZombieManager::RingPoint(float height) {
  Random& random = engine().random();
  auto axis = [&random] {
    const int r = random.Range(0, 99);
    return static_cast<float>(r > 50 ? random.Range(-30, -26) : random.Range(25, 29));
  };
  const float x = axis();
  const float z = axis();
  // With no player the offsets are taken from the world's origin.
  Vec3 base = player ? player->position() : Vec3(0);
  return base + Vec3(x, height, z);
}

// `ground` is written only on success, so a caller must not read it after false.
bool ZombieManager::Ground(Vec3 at, Vec3* ground) {
  NavServer& nav = engine().ServerOf<NavServer>();
  if (!nav.EnsureMesh()) {
    *ground = at;
    return true;
  }
  Vec3 near;
  if (!nav.SamplePosition(at, kGroundReach, &near)) return false;
  // Mesh close to the drawn place is not enough: a zombie on a patch that does not connect to the
  // player could never walk to it.
  if (player && !nav.Reachable(player->position(), near)) return false;
  *ground = near;
  return true;
}

// Tests eight directions, each at steps of one unit and lastly at the radius itself. A radius of
// 2.5 is sampled at 1, 2 and 2.5; a radius of 0 tests only the centre.
bool ZombieManager::Roomy(Vec3 at, float radius) {
  NavServer& nav = engine().ServerOf<NavServer>();
  if (!nav.EnsureMesh()) return true;
  // The mesh keeps an agent's radius off every wall and building, and no gap in it is narrower
  // than a thin wall and that margin each side, so rays of samples a unit apart find any of them.
  constexpr int kRays = 8;
  constexpr float kStep = 1, kSlack = 0.25f;
  for (int k = 0; k < kRays; ++k) {
    const float angle = glm::two_pi<float>() * static_cast<float>(k) / kRays;
    const Vec3 dir(std::cos(angle), 0, std::sin(angle));
    // Clamping to `radius` makes the last step land exactly on the edge, which is also what ends
    // the loop.
    for (float r = std::min(kStep, radius);; r = std::min(r + kStep, radius)) {
      if (!nav.SamplePosition(at + dir * r, kSlack, nullptr)) return false;
      if (r >= radius) break;
    }
  }
  return true;
}

bool ZombieManager::RingGround(float height, Vec3* at) {
  for (int draw = 0; draw < kGroundDraws; ++draw)
    if (Ground(RingPoint(height), at)) return true;
  return false;
}

// Picks a direction from a small integer grid and walks 35 or more units along it. For dx = 3 and
// dz = 4 the length is 5 and the direction (0.6, 0, 0.8), so a distance of 35 gives the offset
// (21, 0, 28). It dereferences the player, so the caller must have checked it.
bool ZombieManager::SummonGround(Vec3* at) {
  Random& random = engine().random();
  for (int draw = 0; draw < kGroundDraws; ++draw) {
    const int dx = random.Range(-10, 9);
    const int dz = random.Range(-10, 9);
    Vec3 dir(static_cast<float>(dx), 0, static_cast<float>(dz));
    const float length = glm::length(dir);
    // A draw of (0, 0) has no direction, and dividing by its length would produce NaN.
    dir = length > 1e-5f ? dir / length : Vec3(0);
    const int distance = random.Range(35, 39);
    if (Ground(player->position() + dir * static_cast<float>(distance), at)) return true;
  }
  return false;
}

// Returns null for a template without a root, so callers check before touching the result. Those
// that still have to adjust the object pass false for `parented` and attach it to zombieRoot
// themselves.
Object* ZombieManager::Place(const Template& t, Vec3 at, Quat turn, bool parented) {
  if (!t.root()) return nullptr;
  Object* o = engine().Instantiate(*t.root(), at, turn);
  if (parented && zombieRoot) o->SetParent(zombieRoot.get(), true);
  return o;
}

// Refills in bursts: nothing happens while more than minZombie are alive, then up to maxZombie are
// added in one call. In the first minute 4 alive means no summon, while 3 alive can bring 6 more,
// making 9.
void ZombieManager::SummonZombie() {
  if (RunOver() || !player) return;
  // Runs before the threshold test, so the counts follow the current minute and overwrite any
  // values set on the fields.
  RefillFor(MinutesSurvived(), PlayerMap(), minZombie, maxZombie, zombieCollection);
  if (alive() > minZombie) return;
  const int templates = static_cast<int>(zombieTemplates.size());
  if (templates == 0) {
    if (!warnedCollection_) Log::Warning("ZombieManager: no zombie templates to summon");
    warnedCollection_ = true;
    return;
  }
  int eligible = zombieCollection;
  // Keeps the random index inside zombieTemplates. With 4 eligible and 3 authored, the draw covers
  // indices 0 to 2. The warning flag is shared with the empty case above, so this once-a-second
  // call logs a single warning.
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
    Vec3 at;
    if (!SummonGround(&at)) continue;
    const Quat turn = RandomYaw();
    Object* zombie = Place(*zombieTemplates[static_cast<size_t>(i)], at, turn, false);
    if (!zombie) continue;
    // A speed offset of up to one unit either way keeps zombies of the same template from moving
    // in step.
    if (auto* agent = zombie->GetComponent<NavAgent>()) agent->speed += random.Range(-1.0f, 1.0f);
    if (zombieRoot) zombie->SetParent(zombieRoot.get(), true);
    ++summoned;
  }
}

// Moves each zombie beyond the leash to one shared point. On foot a zombie 50 units away is
// brought to 30 ahead; while driving the leash is 75, so the same zombie is left alone.
void ZombieManager::CheckZombiesLocation() {
  if (RunOver() || !player || !ZombieList) return;
  const bool drivingNow = IsDriving();
  const float limit = drivingNow ? kLeashDriving : kLeashOnFoot;
  const Vec3 here = player->position();
  const Vec3 reach = player->forward() * (drivingNow ? kReturnDriving : kReturnOnFoot);
  // Ahead of the player; where the town ends ahead, behind it; with ground at neither, the
  // stragglers walk on from where they are and are looked at again in a second.
  enum { kUnsought, kFound, kNone } back = kUnsought;
  Vec3 ahead;
  // Works on a copy of the handles, so a change to the shared list during the loop cannot
  // invalidate the iteration.
  const std::vector<Handle<Object>> members = ZombieList->items;
  for (const Handle<Object>& h : members) {
    Object* zombie = h.get();
    if (!zombie || zombie->destroyed() || glm::distance(zombie->position(), here) <= limit) continue;
    // The return point is sought at the first straggler and then reused, so a second without
    // stragglers costs no navigation queries.
    if (back == kUnsought) back = Ground(here + reach, &ahead) || Ground(here - reach, &ahead) ? kFound : kNone;
    if (back == kNone) return;
    if (auto* agent = zombie->GetComponent<NavAgent>()) agent->SetEnabled(false);
    zombie->SetPosition(ahead);
  }
}

// The map check sits here and not at the scheduling, so the call still comes every period on
// earlier maps and returns at once. Each of the three draws its own template and place, and one
// without ground is skipped.
void ZombieManager::SummonWeponizeZombie() {
  if (RunOver() || !player || PlayerMap() < kWeaponizedMinMap) return;
  if (weaponizeZombies.empty()) {
    Log::Warning("ZombieManager: no armed zombie templates");
    return;
  }
  Random& random = engine().random();
  for (int n = 0; n < 3; ++n) {
    const auto& t = weaponizeZombies[static_cast<size_t>(random.Index(static_cast<int>(weaponizeZombies.size())))];
    Vec3 at;
    if (!RingGround(0, &at)) continue;
    if (Place(*t, at, RandomYaw(), true)) ++summoned;
  }
}

void ZombieManager::SummonBossZombie() {
  if (RunOver() || !player) return;
  if (bossZombies.empty()) {
    Log::Warning("ZombieManager: no boss templates; no boss comes");
    return;
  }
  Vec3 at;
  // Ground is settled before the music changes, so a retry does not restart the theme. The retry
  // passes the checks at the top again and therefore ends with the run.
  if (!RingGround(0, &at)) {
    Invoke("SummonBossZombie", kRetryAfter);
    return;
  }
  // The sound manager is a global, so it is used only when it belongs to the same engine as this
  // component.
  if (SFXManager* sound = SFXManager::s; sound && &sound->engine() == &engine()) {
    sound->StopMusic();
    sound->PlayMusic(kBossMusic);
  }
  // One boss per map, with the index held inside the list: a negative map takes the first, and map
  // 5 with three bosses takes index 2.
  size_t index = static_cast<size_t>(std::max(0, PlayerMap()));
  if (index >= bossZombies.size()) {
    Log::Warning("ZombieManager: no boss for map " + std::to_string(index) + "; the last one comes");
    index = bossZombies.size() - 1;
  }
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
  if (!t->root()) return;
  // Room for the car's whole footprint, whichever way it turns.
  float radius = 0;
  // Half the diagonal of the scaled box, which covers the car at any yaw. A box of 2 by 4 at scale
  // 1 gives 0.5 * hypot(2, 4), about 2.24. Without a box the radius stays 0 and Roomy tests just
  // the centre.
  if (const auto* box = t->root()->GetComponent<BoxCollider>())
    radius = 0.5f * std::hypot(box->size.x * t->root()->localScale().x, box->size.z * t->root()->localScale().z);
  for (int draw = 0; draw < kGroundDraws; ++draw) {
    const Vec3 ring = RingPoint(kCarHeight);
    Vec3 ground;
    if (!Ground(ring, &ground) || !Roomy(ground, radius)) continue;
    // On the ground found, at the ring's height above the player's feet.
    Place(*t, Vec3(ground.x, ring.y, ground.z), RandomYaw(), false);
    return;
  }
  // Reached when each draw lacked ground or room. The retry starts afresh, so it may pick a
  // different car.
  Invoke("SpawnVehicle", kRetryAfter);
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
