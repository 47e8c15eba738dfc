#include "autoplay.h"

#include <algorithm>
#include <cmath>

#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/skill_so.h"
#include "control/input_channel.h"
#include "control/mover.h"
#include "hub/new_home.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui_server.h"
#include "progress/data.h"
#include "run/reward_manager.h"
#include "run/run_facts.h"
#include "run_readout.h"

namespace holdout {
using namespace platform;

namespace {

constexpr const char* kPlay = "Canvas/HomeView/BtnPlay";
constexpr const char* kTiles = "Canvas/PanelCharacter/Details/Tiles";
constexpr const char* kConfirm = "Canvas/PanelCharacter/Details/BtnConfirm";
constexpr const char* kPopup = "Canvas/Notice/popupConfirm";
constexpr const char* kResume = "Canvas/Notice/popupConfirm/Button_Ok";
constexpr const char* kDecline = "Canvas/Notice/popupConfirm/Button_Cancel";
constexpr float kInZone = 2.5f;  // well inside the landing zone
constexpr const char* kChoose = "Canvas/RunUI/LevelUp/BtnChoose";
constexpr const char* kEnter = "Canvas/Vehicle/BtnEnter";
constexpr const char* kExit = "Canvas/Vehicle/BtnExit";
constexpr const char* kContinue = "Canvas/RunUI/Gameover/Window/BtnContinue";

// Menus move by tweens of a fraction of a second; one press each half second lets them settle.
constexpr double kMenuPace = 0.5;
// The run is steered ten times a second, as a quick player would.
constexpr double kSteerPace = 0.1;
// Distances in world units.
constexpr float kAttackReach = 4.0f;   // stand still with an enemy this close
constexpr float kCrowded = 1.6f;       // ... unless this many are on top of the player
constexpr float kSurround = 3.0f;      // a surround: this many enemies this close
constexpr int kSurroundCount = 4;
constexpr float kWary = 10.0f;         // enemies farther than this are ignored
constexpr double kDashCooldown = 3.0;  // real seconds between dashes
constexpr double kDashAim = 0.1;       // the dash button is held this long
// The cards are dealt one by one and slide in; the bot reads them once they lie still.
constexpr double kCardsSettle = 0.8;
// Cars: a horde this thick (enemies within kWary) sends the bot to a car this close, when the car
// has more than half its health. It leaves at half health, when the helicopter comes, or when the
// car stays stuck; then it walks for a while before it takes a car again.
constexpr int kThick = 12;
constexpr float kCarReach = 8.0f;
constexpr float kCarWary = 15.0f;      // enemies the driver steers away from
constexpr double kStuckAfter = 1.0;    // real seconds below kStuckSpeed with the throttle open
constexpr float kStuckSpeed = 1.0f;    // metres a second
constexpr double kReverseFor = 1.0;
constexpr double kRideRest = 10.0;     // real seconds on foot between rides
constexpr double kRideBound = 15.0;    // a ride ends after this long anyway
// Past the town's edge there is no ground to stand on, and neither a car nor a player on foot is
// held back by its walls. The driver is pulled back toward the middle (the run starts at the
// origin), the harder the farther, and steps out before the edge; a walker is pulled back too.
constexpr float kHomeRadius = 20.0f;
constexpr float kEdge = 36.0f;  // and steps out before the car gets this far out along x or z

Vec2 Flat(Vec3 p) { return {p.x, p.z}; }

Vec2 Unit(Vec2 v) {
  float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec2(0);
}

template <class T>
Json OrNull(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

bool Active(Engine& e, const char* path) {
  Object* o = e.Find(path);
  return o && o->activeInHierarchy();
}

// The living enemies around a point, as the bot weighs them.
struct Crowd {
  int count = 0;     // within the radius
  float nearest = 0;
  int crowded = 0;   // within kCrowded
  int surround = 0;  // within kSurround
  Vec2 centroid{0};  // of those within kSurround
  Vec2 away{0};      // out of the densest side: each enemy pushes, the nearer the harder
};

Crowd CrowdAround(Engine& e, Vec2 p, float radius) {
  Crowd c;
  c.nearest = radius + 1;
  for (Object* o : e.FindAllWithTag("Enemy")) {
    if (auto* h = o->GetComponent<Kavrel::HealthSystem>(); h && h->health <= 0) continue;
    Vec2 q = Flat(o->position());
    float d = glm::length(q - p);
    if (d > radius) continue;
    ++c.count;
    c.nearest = std::min(c.nearest, d);
    if (d <= kCrowded) ++c.crowded;
    if (d <= kSurround) {
      ++c.surround;
      c.centroid += q;
    }
    if (d > 1e-3f) c.away += (p - q) / (d * d);
  }
  if (c.surround) c.centroid /= static_cast<float>(c.surround);
  return c;
}

bool Hurt(const Object* car) {
  auto* h = car ? car->GetComponent<Kavrel::HealthSystem>() : nullptr;
  return !h || h->health * 2 <= h->maxHealth;
}

// Where a skill type stands in the bot's order; lower first, none for a type it does not rank.
std::optional<int> Rank(Kavrel::SkillSO::TypeOptionSkill t) {
  using T = Kavrel::SkillSO::TypeOptionSkill;
  static constexpr T kOrder[] = {T::maxHP,  T::damageReduction, T::shield, T::evasion, T::lifeStealOnHit,
                                 T::damage, T::atkSpd,          T::doubleAtk, T::cr,   T::cd, T::explosive};
  for (size_t i = 0; i < std::size(kOrder); ++i)
    if (kOrder[i] == t) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

Json AutoplayRun::ToJson() const {
  Json j = Json::object();
  j["map"] = OrNull(map);
  j["difficulty"] = OrNull(difficulty);
  j["character"] = character;
  j["victory"] = OrNull(victory);
  j["secondsSurvived"] = std::round(secondsSurvived * 1000.0) / 1000.0;
  j["kills"] = OrNull(kills);
  j["coinsGained"] = OrNull(coinsGained);
  j["weaponsUsed"] = weaponsUsed;
  j["damageTaken"] = damageTaken;
  j["damageDealt"] = OrNull(damageDealt);
  j["levelUpPicks"] = levelUpPicks;
  j["ended"] = ended;
  return j;
}

Autoplay::Autoplay(AutoplayOptions options) : options_(std::move(options)) {}

Autoplay::Stage Autoplay::StageOf(const std::string& scene) {
  if (scene == "NewHome") return Stage::Hub;
  if (scene.empty() || scene.front() == '_') return Stage::Splash;  // the first scene and its guard
  return Stage::Run;
}

void Autoplay::Fail(int code, std::string message) {
  if (exitCode_) return;
  exitCode_ = code;
  message_ = std::move(message);
}

size_t Autoplay::CardPriority(const Kavrel::SkillSO& group, size_t cards) {
  size_t pick = 0;
  std::optional<int> best;
  for (size_t j = 0; j < std::min(cards, group.skillOptions.size()); ++j) {
    std::optional<int> r = Rank(group.skillOptions[j].typeSkill);
    if (r && (!best || *r < *best)) best = r, pick = j;
  }
  return pick;
}

bool Autoplay::Click(Engine& e, const std::string& path) { return Click(e, e.Find(path)); }

bool Autoplay::Click(Engine& e, Object* o) {
  if (!o || !o->activeInHierarchy()) return false;
  std::optional<Vec2> at = ScreenCenterOf(*o);
  if (!at) return false;
  e.input().Queue({InputEvent::PointerDown, {}, *at});
  e.input().Queue({InputEvent::PointerUp, {}, *at});
  return true;
}

void Autoplay::Stick(Engine& e, Vec2 v) {
  if (glm::length(v - stick_) < 0.01f) return;  // a real stick sends only changes too
  stick_ = v;
  e.input().Queue({InputEvent::GamepadStick, {}, v});
}

void Autoplay::BeforeFrame(Engine& e, double frameEnd) {
  now_ = frameEnd;
  if (finished()) return;
  if (stage_ == Stage::Hub) Hub(e, now_);
  else if (stage_ == Stage::Run) Play(e, now_);
}

void Autoplay::Hub(Engine& e, double now) {
  if (now < nextAction_) return;
  nextAction_ = now + kMenuPace;
  if (Active(e, kPopup)) {
    Click(e, options_.continueRun ? kResume : kDecline);
    return;
  }
  Kavrel::NewHome* home = EngineSingleton<Kavrel::NewHome>::In(e);
  if (!home) return;
  if (home->panel() != "character") {
    tileChosen_ = false;
    Click(e, kPlay);
    return;
  }
  if (tileChosen_) {
    Click(e, kConfirm);
    return;
  }
  Object* tiles = e.Find(kTiles);
  if (!tiles || tiles->children().empty()) return;  // not built yet
  DATA* store = EngineSingleton<DATA>::In(e);
  auto unlocked = [&](const std::string& name) {
    MyCharacter* entry = store ? store->FindMyCharacter(name) : nullptr;
    return entry && entry->isUnlock;
  };
  Object* pick = nullptr;
  std::string names;
  for (Object* tile : tiles->children()) {
    names += (names.empty() ? "" : ", ") + tile->name;
    if (!pick && (options_.character.empty() ? unlocked(tile->name) : tile->name == options_.character)) pick = tile;
  }
  if (!pick) {
    Fail(2, options_.character.empty() ? "no character is unlocked"
                                       : "no character \"" + options_.character + "\" (the tiles are " + names + ")");
    return;
  }
  if (!unlocked(pick->name)) return Fail(2, "the character " + pick->name + " is locked");
  chosen_ = pick->name;
  tileChosen_ = Click(e, kTiles + std::string("/") + pick->name);
}

void Autoplay::Play(Engine& e, double now) {
  Input& in = e.input();
  if (dashHeld_ && now >= dashReleaseAt_) {
    in.Queue({InputEvent::KeyUp, "GamepadSouth"});
    dashHeld_ = false;
  }
  if (now < nextAction_) return;
  nextAction_ = now + kSteerPace;
  // Everything below reads the game as it stands before this frame; only input is queued.
  const Kavrel::RunFacts facts = Kavrel::ReadRunFacts(e, &player_);
  if (Panels(e, now, facts)) return;
  Object* player = facts.player;
  const Crowd around = player ? CrowdAround(e, Flat(player->position()), kWary) : Crowd{};
  if (Car(e, now, around.count, facts) || !player) return;
  const Vec2 p = Flat(player->position());
  const float nearest = around.nearest;
  const int crowded = around.crowded, surround = around.surround;
  const Vec2 away = around.away, centroid = around.centroid;

  // Once the helicopter is coming, the landing zone is all that matters: stand in it to win.
  const bool helicopter = facts.manager && facts.manager->helicopter;
  Object* target = nullptr;
  float best = 0;
  for (Object* o : e.FindAllWithTag(helicopter ? "SaveAreaPoint" : "LootBox")) {
    float d = glm::length(Flat(o->position()) - p);
    if (!target || d < best) target = o, best = d;
  }
  // A thick horde and a sound car close by: the car it is.
  bool toCar = false;
  if (!helicopter && around.count >= kThick && now >= nextRideAt_)
    for (Object* car : e.FindAllWithTag("Car")) {
      float d = glm::length(Flat(car->position()) - p);
      if (d <= kCarReach && !Hurt(car) && (!toCar || d < best)) target = car, best = d, toCar = true;
    }

  Vec2 want{0};
  bool dash = false;
  if (surround >= kSurroundCount && now >= nextDashAt_) {
    Vec2 out = p - centroid;
    want = glm::length(out) > 1e-3f ? out : (glm::length(away) > 1e-6f ? away : Vec2(1, 0));
    dash = true;
  } else if (helicopter && target && best <= kInZone) {
    want = Vec2(0);  // in the zone: hold still while it fills
  } else if (!helicopter && !toCar && nearest <= kAttackReach && crowded < 2) {
    want = Vec2(0);  // the automatic attack fires at a player standing still
  } else {
    if (target && best > 0.5f) want += Unit(Flat(target->position()) - p) * (helicopter || toCar ? 3.0f : 1.0f);
    want += away * 4.0f;
    // Nothing holds the player inside the town's walls; past kEdge the middle pulls, hard.
    for (int axis = 0; axis < 2; ++axis)
      if (std::abs(p[axis]) > kEdge) want[axis] -= std::copysign(4.0f * (std::abs(p[axis]) - kEdge + 1), p[axis]);
    // Half of the last heading stays: between two pulls of nearly equal strength the stick would
    // otherwise swing from one side to the other every steer.
    if (glm::length(want) > 1e-6f) want = Unit(want) + 0.5f * heading_;
  }
  want = Unit(want);
  heading_ = want;

  // The mover turns the stick by the isometric view; turn the wanted world direction back.
  Vec2 stick = want;
  if (auto* mover = player->GetComponent<Pellacore::Tamblewick::Actors::TamblewickMover>(); mover && mover->isometric) {
    static const Quat kIso = EulerDegrees({0, 45, 0});
    Vec3 s = glm::inverse(kIso) * Vec3(want.x, 0, want.y);
    stick = Unit({s.x, s.z});
  }
  Stick(e, stick);
  if (dash && !dashHeld_) {
    in.Queue({InputEvent::KeyDown, "GamepadSouth"});
    dashHeld_ = true;
    dashReleaseAt_ = now + kDashAim;
    nextDashAt_ = now + kDashCooldown;
  }
}

bool Autoplay::Panels(Engine& e, double now, const Kavrel::RunFacts& facts) {
  // The end screen's continue, then the level-up cards, at a reader's pace.
  if (facts.over) {
    Stick(e, Vec2(0));
    if (Click(e, kContinue)) nextAction_ = now + kMenuPace;
    return true;
  }
  Kavrel::RewardManager* cards = EngineSingleton<Kavrel::RewardManager>::In(e);
  if (!cards || !facts.levelUpShown) {
    cardsSince_ = -1;
    return false;
  }
  Stick(e, Vec2(0));
  if (cardsSince_ < 0) cardsSince_ = now;
  if (now - cardsSince_ < kCardsSettle || !cards->skillSO) return true;
  nextAction_ = now + kMenuPace;
  const size_t want = CardPriority(*cards->skillSO, cards->skillTransform.size());
  const Kavrel::SkillOption* held = cards->skillOption;
  if (held && held == &cards->skillSO->skillOptions[want]) {
    if (Click(e, kChoose)) pendingPick_ = held->nama;
  } else if (want < cards->skillTransform.size()) {
    Click(e, cards->skillTransform[want].get());
  }
  return true;
}

bool Autoplay::Car(Engine& e, double now, int enemiesNear, const Kavrel::RunFacts& facts) {
  Kavrel::IDriver* driver = facts.driver;
  if (!driver) return false;
  const bool helicopter = facts.manager && facts.manager->helicopter;
  Object* car = driver->Car();
  if (!driver->IsDriving()) {
    if (driving_) nextRideAt_ = now + kRideRest;
    driving_ = false;
    if (helicopter || enemiesNear < kThick || now < nextRideAt_ || Hurt(car) || !Active(e, kEnter)) return false;
    Stick(e, Vec2(0));
    Click(e, kEnter);
    nextAction_ = now + kMenuPace;
    return true;
  }
  if (!driving_) {
    driving_ = true;
    rideStart_ = now;
    stuckSince_ = -1;
    reverseUntil_ = 0;
  }
  if (!car) return true;
  const Vec2 at = Flat(car->position());
  const bool nearEdge = std::max(std::abs(at.x), std::abs(at.y)) > kEdge;
  if (helicopter || Hurt(car) || nearEdge || now - rideStart_ > kRideBound) {
    Stick(e, Vec2(0));
    if (Click(e, kExit)) nextAction_ = now + kMenuPace;  // it shows a second after climbing in
    return true;
  }
  // Throttle open, steering toward the side away from the enemies around the car.
  const Vec2 forward = Unit(Flat(car->forward()));
  // The wheels turn toward +steer: on the ground plane (x, z) that is this side of the heading.
  const Vec2 right{-forward.y, forward.x};
  Crowd around = CrowdAround(e, at, kCarWary);
  Vec2 want = glm::length(around.away) > 1e-6f ? Unit(around.away) : forward;
  want = Unit(want - at / kHomeRadius);
  float side = glm::dot(want, right);
  float steer = glm::dot(want, forward) < 0 ? (side >= 0 ? 1.0f : -1.0f) : std::clamp(2 * side, -1.0f, 1.0f);
  auto* body = car->GetComponent<Rigidbody>();
  const float speed = body ? body->speed() : 0;
  if (now < reverseUntil_) {
    Stick(e, {-steer, -1});  // backing out of whatever holds it, turning the other way
    return true;
  }
  if (speed < kStuckSpeed && now - rideStart_ > kStuckAfter) {
    if (stuckSince_ < 0) stuckSince_ = now;
    if (now - stuckSince_ >= kStuckAfter) {
      reverseUntil_ = now + kReverseFor;
      stuckSince_ = -1;
    }
  } else {
    stuckSince_ = -1;
  }
  Stick(e, {steer, 1});
  return true;
}

void Autoplay::AfterFrame(Engine& e) {
  if (finished()) return;
  const std::string& scene = e.activeSceneName();
  if (scene != scene_) {
    Stage next = StageOf(scene);
    if (stage_ == Stage::Run && next != Stage::Run && !runs_.empty()) {
      runs_.back().ended = true;
      if (next == Stage::Hub && static_cast<int>(runs_.size()) >= options_.runs) return Fail(0, "");
    }
    if (next == Stage::Run && stage_ != Stage::Run) {
      AutoplayRun run;
      run.character = chosen_;
      if (DATA* store = EngineSingleton<DATA>::In(e)) {
        run.map = store->playerData.playerMap;
        run.difficulty = store->playerData.difficulty;
        if (run.character.empty()) run.character = store->playerData.selectedCharacter;
        dealtAtStart_ = store->playerData.lifetimeStats.dealDamage;
      }
      runs_.push_back(std::move(run));
      lastHealth_.reset();
      stick_ = heading_ = Vec2(0);
      pendingPick_.clear();
      cardsSince_ = -1;
      driving_ = false;
      nextRideAt_ = 0;
    }
    scene_ = scene;
    stage_ = next;
    stageStart_ = now_;
    nextAction_ = now_ + kMenuPace;
  }
  if (stage_ == Stage::Run && !runs_.empty()) {
    AutoplayRun& run = runs_.back();
    run.secondsSurvived += e.time().deltaTime;
    const Kavrel::RunFacts facts = Kavrel::ReadRunFacts(e, &player_);
    const RunReadout r = ReadRun(facts);
    if (facts.victory) run.victory = facts.victory;
    if (r.kills) run.kills = r.kills;
    if (facts.dealt) run.damageDealt = *facts.dealt - dealtAtStart_;
    if (!pendingPick_.empty()) {
      if (!facts.levelUpShown) {
        run.levelUpPicks.push_back(pendingPick_);
        pendingPick_.clear();
      }
    }
    if (r.coinsGained) run.coinsGained = r.coinsGained;
    if (r.weapon && std::find(run.weaponsUsed.begin(), run.weaponsUsed.end(), *r.weapon) == run.weaponsUsed.end())
      run.weaponsUsed.push_back(*r.weapon);
    if (r.health) {
      if (lastHealth_ && *r.health < *lastHealth_) run.damageTaken += *lastHealth_ - *r.health;
      lastHealth_ = r.health;
    }
  }
  const double bound = stage_ == Stage::Run ? kRunBound : kMenuBound;
  if (now_ - stageStart_ > bound)
    Fail(1, "gave up: " + std::string(stage_ == Stage::Run ? "the run" : "the menu") + " in \"" + scene_ +
                "\" did not end within " + std::to_string(static_cast<int>(bound)) +
                " s of real time (nothing took the game on)");
}

Json Autoplay::Result() const {
  Json j = runs_.empty() ? AutoplayRun{}.ToJson() : runs_.back().ToJson();
  if (runs_.empty()) j["character"] = chosen_;
  j["runsPlayed"] = std::count_if(runs_.begin(), runs_.end(), [](auto& r) { return r.ended; });
  j["runsAsked"] = options_.runs;
  j["finished"] = finished() && exitCode() == 0;
  j["message"] = message_;
  Json all = Json::array();
  for (auto& r : runs_) all.push_back(r.ToJson());
  j["runs"] = std::move(all);
  return j;
}

}  // namespace holdout
