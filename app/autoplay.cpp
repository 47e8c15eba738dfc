#include "autoplay.h"

#include <algorithm>
#include <cmath>

#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/skill_so.h"
#include "control/input_channel.h"
#include "control/mover.h"
#include "hub/new_home.h"
#include "hub/new_talent_manager.h"
#include "hub/anim_unlocked.h"
#include "hub/relic_manager.h"
#include "hub/trader_manager.h"
#include "hub/weapon_manager.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_server.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "run/reward_manager.h"
#include "run/run_facts.h"
#include "story/level_manager.h"
#include "story/tutorial.h"
#include "story/ui_manager.h"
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
constexpr const char* kResultHome = "Canvas/PanelGameOver/panel/BtnHome";
constexpr float kRoomEdge = 11.0f;  // the room run's hall: walls at 13 along x and 14 along z
constexpr double kResultRead = 2.0;  // real seconds on the room run's result before HOME
// In the room run it stands still with an enemy this close: the hall is small and every wave comes
// to the player, so it shoots from the pistol's reach rather than walking into the wave.
constexpr float kRoomReach = 7.0f;
constexpr float kRoomTooClose = 2.5f;  // ... and steps back from one nearer than this

// The hub's shops (--spend).
constexpr const char* kTalentTab = "Canvas/HomeView/TabBar/BtnTalent";
constexpr const char* kHomeTab = "Canvas/HomeView/TabBar/BtnHome";
constexpr const char* kTalentBuy = "Canvas/PanelTalent/Window/Info/Card/BtnBuy";
constexpr const char* kTalentClose = "Canvas/PanelTalent/Window/Info/Card/BtnClose";
constexpr const char* kRelicZone = "ZoneRelic";
constexpr const char* kRelicDraw = "Canvas/PanelRelic/Window/BtnUnlock";
constexpr const char* kRelicRevealOk = "Canvas/PanelRelic/Reveal/ButtonClose";
constexpr const char* kRelicClose = "Canvas/PanelRelic/Window/BtnClose";
constexpr const char* kTraderZone = "ZoneTrader";
constexpr const char* kTraderDeals = "PanelTrader/Window/Scroll/Content/GroupDiscount/";
constexpr const char* kTraderBuy = "PanelTrader/Window/BtnBuy";
constexpr const char* kTraderClose = "PanelTrader/Window/BtnClose";
constexpr const char* kUnlockClose = "AnimUnlocked/Overlay/ButtonClose";
constexpr const char* kArmouryZone = "ZoneArmoury";
constexpr const char* kArmouryRows = "Canvas/PanelArmoury/Window/List/Rows/";
constexpr const char* kArmouryClose = "Canvas/PanelArmoury/Window/BtnClose";
// A zone opens its screen once the player has stood in it for a moment; the bot stops this close
// to its middle. A walk that has not opened the screen after kWalkBound real seconds is given up
// (that shop is left for the next stay). The way from one zone to another goes by the middle of
// the yard, where the player stands as the hub opens: from there every zone is in plain sight.
constexpr float kAtZone = 0.5f;
constexpr float kNearMiddle = 1.0f;
constexpr double kWalkBound = 20;
// A shop whose button stays out of reach after this many tries (drags included) is left.
constexpr int kTapMisses = 8;

// Menus move by tweens of a fraction of a second; one press each half second lets them settle.
constexpr double kMenuPace = 0.5;
// The run is steered ten times a second, as a quick player would.
constexpr double kSteerPace = 0.1;
// --story: the hub's door into the story, the tutorial's stages the bot treats apart (the room run
// that must end in a death, the dialog that unlocks the home, the end), and how long the home
// stays quiet before the bot walks on or, at the end, stops.
constexpr const char* kStoryDoor = "ZoneStory";
constexpr int kStageOfTheDeath = 3, kStageOfTheUnlock = 7, kLastStage = 8;
constexpr double kHomeSettle = 1.5;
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

// The mover turns the stick by the isometric view; a wanted direction on the ground is turned back.
Vec2 StickFor(Object& player, Vec2 want) {
  auto* mover = player.GetComponent<Pellacore::Tamblewick::Actors::TamblewickMover>();
  if (!mover || !mover->isometric) return want;
  static const Quat kIso = EulerDegrees({0, 45, 0});
  Vec3 s = glm::inverse(kIso) * Vec3(want.x, 0, want.y);
  return Unit({s.x, s.z});
}

bool Within(const Object* o, const Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// What the record holds of what the shops sell.
Json Holdings(const PlayerData& r) {
  Json ranks = Json::array();
  for (const MyTalent& t : r.myTalent)
    if (t.CurrentLevel > 0) ranks.push_back({t.ID, t.CurrentLevel});
  Json relics = Json::array();
  for (const MyRelic& m : r.myRelic)
    if (m.isUnlock) relics.push_back(m.ID);
  Json deals = Json::array();
  for (const DailyBigDeal& d : r.dailyDiskon)
    if (d.isBuyyed) deals.push_back(d.id);
  std::string weapon;
  for (const MyWeapon& w : r.myWeapons)
    if (w.isEquip) weapon = w.ID;
  return Json{{"coin", r.currency.coin},   {"goldSoul", r.currency.goldSoul}, {"keys", r.currency.keys},
              {"ranks", std::move(ranks)}, {"relics", std::move(relics)},     {"weapon", weapon},
              {"deals", std::move(deals)}};
}

int RankIn(const Json& holdings, const std::string& id) {
  for (auto& r : holdings["ranks"])
    if (r[0] == id) return r[1].get<int>();
  return 0;
}

// A row's next tile with its price: the talent's cost times the rank it leads to.
struct NextRank {
  Object* tile = nullptr;
  const Kavrel::TalentSO* talent = nullptr;
  int price = 0;
};

// The cheapest of the rows' next tiles, the earlier row on a tie; none while the rows are being
// rebuilt or every rank is bought.
std::optional<NextRank> CheapestNextRank(Engine& e) {
  auto* talents = EngineSingleton<NewTalentManager>::In(e);
  DATA* store = EngineSingleton<DATA>::In(e);
  if (!talents || !store) return std::nullopt;
  std::optional<NextRank> best;
  std::string bestRow;
  for (const NewTalentManager::TalentPersonal& next : talents->kumpulanAcuanTalents) {
    Object* tile = next.tile.get();
    if (!next.talentSO || !tile || !tile->parent()) continue;
    MyTalent* entry = store->FindMyTalent(NewTalentManager::IdOf(*next.talentSO));
    if (!entry || entry->CurrentLevel >= next.talentSO->maxRank) continue;
    const int price = NewTalentManager::PriceOf(*next.talentSO, entry->CurrentLevel);
    const std::string& row = tile->parent()->name;  // "GroupTalent1" .. "GroupTalent3"
    if (!best || price < best->price || (price == best->price && row < bestRow)) {
      best = NextRank{tile, next.talentSO.get(), price};
      bestRow = row;
    }
  }
  return best;
}

// The armoury's next weapon: the row after the equipped one (the list starts over after every
// run), with its price in keys.
std::optional<std::pair<std::string, int>> NextWeapon(Engine& e) {
  auto* armoury = EngineSingleton<Kavrel::WeaponManager>::In(e);
  DATA* store = EngineSingleton<DATA>::In(e);
  if (!armoury || !store) return std::nullopt;
  const auto& entries = store->playerData.myWeapons;
  size_t from = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].isEquip) from = i + 1;
  for (size_t i = from; i < entries.size(); ++i)
    if (auto weapon = Kavrel::WeaponManager::FindWeaponSOByID(entries[i].ID, armoury->weaponSOs))
      return std::pair{entries[i].ID, weapon->price};
  return std::nullopt;
}

}  // namespace

Json AutoplayVisit::ToJson() const {
  Json j = Json::object();
  j["beforeRun"] = OrNull(beforeRun);
  j["bought"] = bought;
  j["spent"] = spent;
  j["wallet"] = wallet;
  j["talentRanks"] = talentRanks;
  return j;
}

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
  if (scene == "LevelScene") return Stage::Room;
  if (scene == "MainWithUI") return Stage::Home;
  if (scene == "OutpostBoot" || scene == "Outpost") return Stage::Outpost;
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
  else if (stage_ == Stage::Room) Room(e, now_);
  else if (stage_ == Stage::Home && options_.story) Home(e, now_);
  else if (stage_ == Stage::Outpost && now_ >= nextAction_) {
    nextAction_ = now_ + kSteerPace;
    Object* player = e.FindWithTag("Player");
    const Vec2 want = outpost_.Step(e, now_);
    // The yard's on-screen stick zeroes the input when it lets go, so the held direction is sent
    // again each step rather than only on a change.
    stick_ = Vec2(2);
    Stick(e, player ? StickFor(*player, want) * glm::length(want) : Vec2(0));
  }
}

void Autoplay::Room(Engine& e, double now) {
  if (now < nextAction_) return;
  nextAction_ = now + kSteerPace;
  auto* level = EngineSingleton<Kavrel::LevelManager>::In(e);
  if (!level) return;
  if (!level->result().empty()) {
    Stick(e, Vec2(0));
    if (resultSince_ < 0) resultSince_ = now;
    if (now - resultSince_ >= kResultRead && Click(e, kResultHome)) nextAction_ = now + kMenuPace;
    return;
  }
  resultSince_ = -1;
  if (Dialog(e)) {
    Stick(e, Vec2(0));
    nextAction_ = now + kMenuPace;
    return;
  }
  Object* player = e.FindWithTag("Player");
  if (!player) return;
  const Vec2 p = Flat(player->position());
  if (options_.story && TutorialStage(e) == kStageOfTheDeath) {
    // This room run ends only with the player's death: meet the wave instead of fighting it off.
    Object* nearest = nullptr;
    for (Object* o : e.FindAllWithTag("Enemy"))
      if (!nearest || glm::length(Flat(o->position()) - p) < glm::length(Flat(nearest->position()) - p)) nearest = o;
    Stick(e, nearest ? StickFor(*player, Unit(Flat(nearest->position()) - p)) : Vec2(0));
    return;
  }
  const Crowd around = CrowdAround(e, p, kWary);
  // The dropped reward first, then the nearest risen gate.
  Object* target = nullptr;
  float best = 0;
  for (const char* tag : {"Reward", "ExitGate"}) {
    if (target || (std::string_view(tag) == "ExitGate" && !level->gatesUp())) break;
    for (Object* o : e.FindAllWithTag(tag)) {
      float d = glm::length(Flat(o->position()) - p);
      if (!target || d < best) target = o, best = d;
    }
  }
  Object* nearestEnemy = nullptr;
  float enemyAt = 0;
  for (Object* o : e.FindAllWithTag("Enemy")) {
    if (auto* h = o->GetComponent<Kavrel::HealthSystem>(); h && h->health <= 0) continue;
    float d = glm::length(Flat(o->position()) - p);
    if (!nearestEnemy || d < enemyAt) nearestEnemy = o, enemyAt = d;
  }
  Vec2 want{0};
  if (around.surround >= kSurroundCount && now >= nextDashAt_) {
    want = Unit(p - around.centroid);
  } else if (nearestEnemy && enemyAt < kRoomTooClose) {
    want = Unit(p - Flat(nearestEnemy->position()));  // out of its reach, then shoot again
  } else if (nearestEnemy && enemyAt <= kRoomReach && around.crowded < 2) {
    want = Vec2(0);  // the automatic attack fires at a player standing still
  } else if (target) {
    want = Unit(Flat(target->position()) - p) + Unit(around.away) * 0.5f;
  } else if (nearestEnemy) {
    want = Unit(Flat(nearestEnemy->position()) - p);  // to within reach of the wave
  }
  for (int axis = 0; axis < 2; ++axis)
    if (std::abs(p[axis]) > kRoomEdge) want[axis] -= std::copysign(2.0f, p[axis]);
  want = Unit(want);
  heading_ = want;
  Stick(e, StickFor(*player, want));
}

bool Autoplay::Dialog(Engine& e) {
  for (DialogManager* dialog : e.directory().All<DialogManager>(Reach::Active))
    if (dialog->nextBtn && Click(e, &dialog->nextBtn->object())) return true;
  return false;
}

int Autoplay::TutorialStage(Engine& e) const {
  DATA* store = EngineSingleton<DATA>::In(e);
  return store ? store->playerData.tutorialStage : 0;
}

void Autoplay::Home(Engine& e, double now) {
  if (now < nextAction_) return;
  nextAction_ = now + kSteerPace;
  if (Presentation(e) || Dialog(e)) {
    Stick(e, Vec2(0));
    homeQuietSince_ = -1;
    nextAction_ = now + kMenuPace;
    return;
  }
  if (homeQuietSince_ < 0) homeQuietSince_ = now;
  const int stage = TutorialStage(e);
  if (stage >= kLastStage) {
    // The unlock shows its cards a moment after the last dialog: the tutorial is over once
    // nothing has asked for a tap for a while.
    if (now - homeQuietSince_ >= kHomeSettle) Fail(0, "");
    return;
  }
  // A stage's dialog and pointer show a moment after the home opens: the bot reads them first.
  Kavrel::UIManager* home = EngineSingleton<Kavrel::UIManager>::In(e);
  if (!home || now - stageStart_ < kHomeSettle || now - homeQuietSince_ < kHomeSettle) return;
  if (stage == kStageOfTheUnlock) return;  // its dialog comes on its own
  const bool dream = home->home() == "dream";
  if (walkStart_ < 0)
    if (Object* player = e.FindWithTag("Player")) hubMiddle_ = Flat(player->position());
  if (!WalkTo(e, now, dream ? "DreamHome/ZoneRoomRun" : "RealHome/ZoneSleep"))
    Fail(1, "gave up: the walk to the home's next door did not get there");
}

void Autoplay::Hub(Engine& e, double now) {
  if (now < nextAction_) return;
  nextAction_ = now + kMenuPace;
  if (Presentation(e)) return;
  if (options_.story) {
    if (walkStart_ < 0)
      if (Object* player = e.FindWithTag("Player")) hubMiddle_ = Flat(player->position());
    if (!WalkTo(e, now, kStoryDoor)) Fail(1, "gave up: the walk to the story door did not get there");
    return;
  }
  if (lastVisit_ && !options_.spend) return Fail(0, "");
  if (Active(e, kPopup)) {
    Click(e, options_.continueRun ? kResume : kDecline);
    return;
  }
  if (options_.spend && Spend(e, now)) return;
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

bool Autoplay::DismissNotice(Engine& e) {
  Notice* notice = EngineSingleton<Notice>::In(e);
  if (!notice || !notice->IsUp() || !notice->popup || !notice->popup->activeInHierarchy()) return false;
  Object* ok = notice->popup->Find("Button_Ok");
  if (!ok) ok = notice->popup->FindDeep("Button_Ok");
  return Click(e, ok);
}

void Autoplay::NextShop(double now) {
  shop_ = static_cast<Shop>(static_cast<int>(shop_) + 1);
  walkStart_ = -1;
  weaponWanted_.clear();
  tapMisses_ = 0;
  stageStart_ = now;  // the menu's bound counts from the latest shop or purchase
}

bool Autoplay::Spend(Engine& e, double now) {
  DATA* store = EngineSingleton<DATA>::In(e);
  Kavrel::NewHome* home = EngineSingleton<Kavrel::NewHome>::In(e);
  if (!store || !home) return false;
  if (dragHeld_) {  // the drag of the last step ends where it was held
    e.input().Queue({InputEvent::PointerUp, {}, *dragHeld_});
    dragHeld_.reset();
    return true;
  }
  if (DismissNotice(e)) return true;
  if (shop_ == Shop::Done) {
    if (holdingsBefore_.is_null()) return false;
    // The stay is over: what it bought, by the record.
    const Json after = Holdings(store->playerData);
    AutoplayVisit visit;
    if (!lastVisit_) visit.beforeRun = static_cast<int>(runs_.size()) + 1;
    for (const MyTalent& t : store->playerData.myTalent)
      for (int r = RankIn(holdingsBefore_, t.ID) + 1; r <= t.CurrentLevel; ++r)
        visit.bought.push_back("talent " + t.ID + " " + std::to_string(r));
    for (auto& deal : after["deals"])
      if (std::find(holdingsBefore_["deals"].begin(), holdingsBefore_["deals"].end(), deal) ==
          holdingsBefore_["deals"].end())
        visit.bought.push_back("deal " + deal.get<std::string>());
    for (auto& relic : after["relics"])
      if (std::find(holdingsBefore_["relics"].begin(), holdingsBefore_["relics"].end(), relic) ==
          holdingsBefore_["relics"].end())
        visit.bought.push_back("relic " + relic.get<std::string>());
    if (after["weapon"] != holdingsBefore_["weapon"] && !after["weapon"].get<std::string>().empty())
      visit.bought.push_back("weapon " + after["weapon"].get<std::string>());
    visit.spent = Json::object();
    visit.wallet = Json::object();
    for (const char* c : {"coin", "goldSoul", "keys"}) {
      visit.spent[c] = std::max(0, holdingsBefore_[c].get<int>() - after[c].get<int>());
      visit.wallet[c] = after[c];
    }
    for (const MyTalent& t : store->playerData.myTalent) visit.talentRanks += t.CurrentLevel;
    visits_.push_back(std::move(visit));
    holdingsBefore_ = Json();
    Stick(e, Vec2(0));
    if (lastVisit_) Fail(0, "");
    return lastVisit_;
  }
  if (holdingsBefore_.is_null()) {
    holdingsBefore_ = Holdings(store->playerData);
    if (Object* player = e.FindWithTag("Player")) hubMiddle_ = Flat(player->position());
  }
  // A shop with nothing to buy is passed in the same step: a stay that buys nothing plays as the
  // hub would without --spend.
  while (shop_ != Shop::Done) {
    const Shop at = shop_;
    if (SpendAt(e, now)) return true;
    if (shop_ == at) NextShop(now);
  }
  return Spend(e, now);
}

bool Autoplay::SpendAt(Engine& e, double now) {
  switch (shop_) {
    case Shop::Talents: return SpendTalents(e, now);
    case Shop::Relics: return SpendRelics(e, now);
    case Shop::Armoury: return SpendArmoury(e, now);
    case Shop::Trader: return SpendTrader(e, now);
    case Shop::Done: break;
  }
  return false;
}

bool Autoplay::SpendTalents(Engine& e, double now) {
  Kavrel::NewHome* home = EngineSingleton<Kavrel::NewHome>::In(e);
  auto* talents = EngineSingleton<NewTalentManager>::In(e);
  DATA* store = EngineSingleton<DATA>::In(e);
  if (!talents) return false;
  const std::optional<NextRank> next = CheapestNextRank(e);
  const bool affordable = next && next->price <= store->playerData.currency.coin && tapMisses_ <= kTapMisses;
  if (home->panel() != "talent") return affordable && Click(e, kTalentTab);
  if (talents->panelInfo && talents->panelInfo->blocksRaycasts) {
    // The detail panel: buy when it offers the rank wanted, else close it.
    Object* buy = e.Find(kTalentBuy);
    const bool offered = affordable && buy && buy->activeInHierarchy() && talents->txtNameTalent &&
                         talents->txtNameTalent->text == next->talent->nameTalent;
    if (offered && Click(e, buy)) stageStart_ = now;
    else Click(e, kTalentClose);
    return true;
  }
  if (affordable) {
    Tap(e, next->tile);
    return true;
  }
  Click(e, kHomeTab);
  NextShop(now);
  return true;
}

bool Autoplay::SpendRelics(Engine& e, double now) {
  Kavrel::NewHome* home = EngineSingleton<Kavrel::NewHome>::In(e);
  auto* relics = EngineSingleton<Kavrel::RelicManager>::In(e);
  DATA* store = EngineSingleton<DATA>::In(e);
  if (!relics) return false;
  const bool canDraw =
      store->playerData.currency.goldSoul >= Kavrel::RelicManager::kPrice && !relics->LockedNow().empty();
  if (home->panel() == "relic") {
    if (Active(e, kRelicRevealOk)) Click(e, kRelicRevealOk);  // the relic shown: on
    else if (relics->isShow) return true;  // spinning, or flying to its tile
    else if (canDraw && Click(e, kRelicDraw)) stageStart_ = now;
    else Click(e, kRelicClose);
    return true;
  }
  return canDraw && WalkTo(e, now, kRelicZone);
}

bool Autoplay::SpendArmoury(Engine& e, double now) {
  Kavrel::NewHome* home = EngineSingleton<Kavrel::NewHome>::In(e);
  auto* armoury = EngineSingleton<Kavrel::WeaponManager>::In(e);
  DATA* store = EngineSingleton<DATA>::In(e);
  if (!armoury) return false;
  if (weaponWanted_.empty()) {
    auto next = NextWeapon(e);
    if (!next || next->second > store->playerData.currency.keys) return false;
    weaponWanted_ = next->first;  // one weapon a stay: the next one after it would replace it
  }
  MyWeapon* wanted = store->FindMyWeapon(weaponWanted_);
  auto weapon = Kavrel::WeaponManager::FindWeaponSOByID(weaponWanted_, armoury->weaponSOs);
  const bool toBuy = wanted && weapon && !wanted->isEquip && store->playerData.currency.keys >= weapon->price &&
                     tapMisses_ <= kTapMisses;
  if (home->panel() == "armoury") {
    if (!toBuy) Click(e, kArmouryClose);
    else if (Tap(e, e.Find(kArmouryRows + weaponWanted_ + "/Button"))) stageStart_ = now;
    return true;
  }
  return toBuy && WalkTo(e, now, kArmouryZone);
}

bool Autoplay::Presentation(Engine& e) {
  auto* anim = EngineSingleton<Kavrel::AnimUnlocked>::In(e);
  if (!anim || anim->shown().empty()) return false;
  if (anim->waitingForTap()) Click(e, kUnlockClose);
  stageStart_ = now_;  // the menu's bound counts from the presentation's end
  return true;
}

// The discounted deals, in tile order, each bought once, that turn the coins left after the talents
// into gold souls or keys; the regular deals are left alone (bought again and again, they would
// spend everything). A sale sends the bot round the shops again, for the currency it gave.
bool Autoplay::SpendTrader(Engine& e, double now) {
  Kavrel::NewHome* home = EngineSingleton<Kavrel::NewHome>::In(e);
  auto* trader = EngineSingleton<Pellacore::TraderManager>::In(e);
  DATA* store = EngineSingleton<DATA>::In(e);
  if (!trader) return false;
  using TypePrice = DailyBigDeal::TypePrice;
  const Currency& c = store->playerData.currency;
  int wanted = -1;
  const auto& deals = store->playerData.dailyDiskon;
  for (size_t i = 0; i < deals.size() && wanted < 0 && tapMisses_ <= kTapMisses; ++i) {
    const DailyBigDeal& d = deals[i];
    const int balance = d.typePrice == TypePrice::darkness   ? c.coin
                        : d.typePrice == TypePrice::keys     ? c.keys
                        : d.typePrice == TypePrice::goldSoul ? c.goldSoul
                                                             : -1;
    // Coins left after the talents are a surplus (they did not cover the next rank); a deal that
    // turns them into gold souls or keys feeds the relic draw or the armoury.
    const bool surplus =
        d.typePrice == TypePrice::darkness && (d.typeValue == TypePrice::goldSoul || d.typeValue == TypePrice::keys);
    if (!d.isBuyyed && surplus && balance >= d.price) wanted = static_cast<int>(i);
  }
  if (home->panel() == "trader") {
    if (wanted < 0) {
      Click(e, kTraderClose);
    } else if (trader->current.group == Pellacore::TraderManager::Group::discount && trader->current.index == wanted) {
      if (Click(e, kTraderBuy)) {
        traderSold_ = true;
        stageStart_ = now;
      } else {
        ++tapMisses_;
      }
    } else if (!Click(e, kTraderDeals + deals[static_cast<size_t>(wanted)].id + "/Buy")) {
      ++tapMisses_;
    }
    return true;
  }
  if (wanted >= 0) return WalkTo(e, now, kTraderZone);
  if (traderSold_) {
    traderSold_ = false;
    shop_ = Shop::Talents;
    walkStart_ = -1;
    weaponWanted_.clear();
    return true;
  }
  return false;
}

bool Autoplay::WalkTo(Engine& e, double now, const std::string& zone) {
  Object* player = e.FindWithTag("Player");
  Object* goal = e.Find(zone);
  if (!player || !goal) return false;
  if (walkStart_ < 0) {
    walkStart_ = now;
    viaMiddle_ = glm::length(Flat(player->position()) - hubMiddle_) > kNearMiddle;
  }
  if (now - walkStart_ > kWalkBound) {
    Stick(e, Vec2(0));
    return false;
  }
  const Vec2 p = Flat(player->position());
  if (viaMiddle_ && glm::length(hubMiddle_ - p) <= kNearMiddle) viaMiddle_ = false;
  const Vec2 to = viaMiddle_ ? hubMiddle_ : Flat(goal->position());
  nextAction_ = now + kSteerPace;
  if (!viaMiddle_ && glm::length(to - p) <= kAtZone) {
    Stick(e, Vec2(0));  // there: the zone opens its screen after its wait
    return true;
  }
  Stick(e, StickFor(*player, Unit(to - p)));
  return true;
}

bool Autoplay::Tap(Engine& e, Object* o) {
  if (!o || !o->activeInHierarchy()) return false;
  std::optional<Vec2> at = ScreenCenterOf(*o);
  if (!at) return false;
  Graphic* hit = e.ServerOf<UiServer>().HitTest(*at);
  if (hit && Within(&hit->object(), *o)) {
    tapMisses_ = 0;
    return Click(e, o);
  }
  ++tapMisses_;
  // Out of its scroll view, or under what lies over the view's edge (the home view's stick): a
  // drag from the view's middle brings it toward the middle.
  ScrollRect* scroll = nullptr;
  for (Object* p = o->parent(); p && !scroll; p = p->parent()) scroll = p->GetComponent<ScrollRect>();
  RectTransform* view = scroll ? scroll->viewRect() : nullptr;
  if (!view) return false;
  const Rect shown = view->ScreenRect();
  if (std::abs(shown.center().y - at->y) < 0.1f * shown.height()) return false;  // in the middle, and covered
  Vec2 move = shown.center() - *at;
  move.y = std::clamp(move.y, -0.4f * shown.height(), 0.4f * shown.height());
  move.x = 0;
  const Vec2 from = shown.center() - move * 0.5f;
  e.input().Queue({InputEvent::PointerDown, {}, from});
  e.input().Queue({InputEvent::PointerMove, {}, from + move});
  dragHeld_ = from + move;
  return false;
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

  Stick(e, StickFor(*player, want));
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
    if (stage_ == Stage::Room && next != Stage::Room && !runs_.empty()) {
      runs_.back().ended = true;
      if (!options_.story && static_cast<int>(runs_.size()) >= options_.runs) return Fail(0, "");
    }
    if (stage_ == Stage::Run && next != Stage::Run && !runs_.empty()) {
      runs_.back().ended = true;
      if (next == Stage::Hub && static_cast<int>(runs_.size()) >= options_.runs) {
        // One more stay, then the session ends: the shops with --spend, and the map or difficulty
        // presentation that a victory left pending, tapped through.
        DATA* store = EngineSingleton<DATA>::In(e);
        const bool pending = store && (store->playerData.unlockedNewMap || store->playerData.unlockedNewDifficulty);
        if (!options_.spend && !pending) return Fail(0, "");
        lastVisit_ = true;
      }
    }
    if ((next == Stage::Run || next == Stage::Room) && stage_ != next) {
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
    if (next == Stage::Hub && options_.spend) {
      shop_ = Shop::Talents;
      traderSold_ = false;
      holdingsBefore_ = Json();
      walkStart_ = -1;
      weaponWanted_.clear();
      dragHeld_.reset();
    }
    if (options_.story) {
      walkStart_ = -1;
      homeQuietSince_ = -1;
    }
    scene_ = scene;
    stage_ = next;
    stageStart_ = now_;
    nextAction_ = now_ + kMenuPace;
  }
  if (stage_ == Stage::Room && !runs_.empty()) {
    AutoplayRun& run = runs_.back();
    run.secondsSurvived += e.time().deltaTime;
    if (auto* level = EngineSingleton<Kavrel::LevelManager>::In(e); level && !level->result().empty())
      run.victory = level->result() == "victory";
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
  // The outpost has no end of its own: its session lasts the run's bound (or --seconds) and ends well.
  if (stage_ == Stage::Outpost) {
    if (now_ - stageStart_ > kRunBound) Fail(0, "");
    return;
  }
  const double bound = stage_ == Stage::Run || stage_ == Stage::Room ? kRunBound : kMenuBound;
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
  if (options_.spend) {
    Json visits = Json::array();
    for (auto& v : visits_) visits.push_back(v.ToJson());
    j["hubVisits"] = std::move(visits);
  }
  return j;
}

}  // namespace holdout
