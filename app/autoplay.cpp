#include "autoplay.h"

#include <algorithm>
#include <cmath>

#include "combat/health_system.h"
#include "combat/links.h"
#include "control/input_channel.h"
#include "control/mover.h"
#include "hub/new_home.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/ui/ui_server.h"
#include "progress/data.h"
#include "run/game_play_manager.h"
#include "run/gameover_manager.h"
#include "run/reward_manager.h"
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
constexpr const char* kFirstCard = "Canvas/RunUI/LevelUp/Card1";
constexpr const char* kChoose = "Canvas/RunUI/LevelUp/BtnChoose";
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
  j["levelUpPicks"] = OrNull(levelUpPicks);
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

bool Autoplay::Click(Engine& e, const std::string& path) {
  Object* o = e.Find(path);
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
  // Panels first, at a reader's pace: the end screen's continue, then the level-up cards (the
  // first card offered, then CHOOSE).
  if (Kavrel::GameoverManager* end = EngineSingleton<Kavrel::GameoverManager>::In(e); end && end->isGameover) {
    Stick(e, Vec2(0));
    if (Click(e, kContinue)) nextAction_ = now + kMenuPace;
    return;
  }
  if (Kavrel::RewardManager* cards = EngineSingleton<Kavrel::RewardManager>::In(e); cards && cards->isShowup) {
    Stick(e, Vec2(0));
    nextAction_ = now + kMenuPace;
    if (cardPicked_) cardPicked_ = !Click(e, kChoose);
    else cardPicked_ = Click(e, kFirstCard);
    return;
  }
  cardPicked_ = false;
  Object* player = FindPlayer(e);
  if (!player) return;
  const Vec2 p = Flat(player->position());

  struct Near {
    Vec2 at;
    float distance;
  };
  std::vector<Near> enemies;
  for (Object* o : e.FindAllWithTag("Enemy")) {
    if (auto* h = o->GetComponent<Kavrel::HealthSystem>(); h && h->health <= 0) continue;
    Vec2 q = Flat(o->position());
    float d = glm::length(q - p);
    if (d <= kWary) enemies.push_back({q, d});
  }
  float nearest = kWary + 1;
  int crowded = 0, surround = 0;
  Vec2 away{0}, centroid{0};
  for (auto& n : enemies) {
    nearest = std::min(nearest, n.distance);
    if (n.distance <= kCrowded) ++crowded;
    if (n.distance <= kSurround) {
      ++surround;
      centroid += n.at;
    }
    // Each enemy pushes the player away, the nearer the harder: the sum points out of the densest side.
    if (n.distance > 1e-3f) away += (p - n.at) / (n.distance * n.distance);
  }

  // Once the helicopter is coming, the landing zone is all that matters: stand in it to win.
  Kavrel::GamePlayManager* clock = EngineSingleton<Kavrel::GamePlayManager>::In(e);
  const bool helicopter = clock && clock->isOver;
  Object* target = nullptr;
  float best = 0;
  for (Object* o : e.FindAllWithTag(helicopter ? "SaveAreaPoint" : "LootBox")) {
    float d = glm::length(Flat(o->position()) - p);
    if (!target || d < best) target = o, best = d;
  }

  Vec2 want{0};
  bool dash = false;
  if (surround >= kSurroundCount && now >= nextDashAt_) {
    Vec2 out = p - centroid / static_cast<float>(surround);
    want = glm::length(out) > 1e-3f ? out : (glm::length(away) > 1e-6f ? away : Vec2(1, 0));
    dash = true;
  } else if (helicopter && target && best <= kInZone) {
    want = Vec2(0);  // in the zone: hold still while it fills
  } else if (!helicopter && nearest <= kAttackReach && crowded < 2) {
    want = Vec2(0);  // the automatic attack fires at a player standing still
  } else {
    if (target && best > 0.5f) want += Unit(Flat(target->position()) - p) * (helicopter ? 3.0f : 1.0f);
    want += away * 4.0f;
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
      }
      runs_.push_back(std::move(run));
      lastHealth_.reset();
      stick_ = heading_ = Vec2(0);
    }
    scene_ = scene;
    stage_ = next;
    stageStart_ = now_;
    nextAction_ = now_ + kMenuPace;
  }
  if (stage_ == Stage::Run && !runs_.empty()) {
    AutoplayRun& run = runs_.back();
    run.secondsSurvived += e.time().deltaTime;
    RunReadout r = ReadRun(e);
    if (auto* end = EngineSingleton<Kavrel::GameoverManager>::In(e); end && end->result()) run.victory = end->result();
    if (r.kills) run.kills = r.kills;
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
