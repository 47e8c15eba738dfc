#include "run/game_play_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/character_so.h"
#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/res.h"
#include "combat/shield.h"
#include "platform/nav/nav_server.h"
#include "platform/physics/rigidbody.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/sound.h"
#include "run/register.h"
#include "run/run_player.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<GamePlayManager> GamePlayManager::instance;

void GamePlayManager::Describe(TypeBuilder<GamePlayManager>& t) {
  t.Field("txtTime", &GamePlayManager::txtTime);
  t.Field("txtKills", &GamePlayManager::txtKills);
  t.Field("safeArea", &GamePlayManager::safeArea);
  t.Field("txtQuest", &GamePlayManager::txtQuest);
  t.Field("panelWeaponDestroy", &GamePlayManager::panelWeaponDestroy);
  t.Field("imgWeaponDestroy", &GamePlayManager::imgWeaponDestroy);
  t.Field("panelStatusFight", &GamePlayManager::panelStatusFight);
  t.Field("timeHelicopter", &GamePlayManager::timeHelicopter);
  t.Field("FxHitOrDie", &GamePlayManager::FxHitOrDie);
  t.Operation("SetSave", &GamePlayManager::SetSave);
  t.Operation("Cheat", &GamePlayManager::Cheat);
  t.Operation("RefreshAllVehicle", &GamePlayManager::RefreshAllVehicle);
}

void GamePlayManager::OnWake() {
  instance = this;
  engine().directory().Register<IRunClock, IWeaponBrokenNotice>(*this);
}

void GamePlayManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  engine().directory().Leave<IRunClock, IWeaponBrokenNotice>(*this);
}

namespace {

// Fractions are cut off, not rounded, and minutes do not roll over into hours: 125.9 gives "02:05"
// and 3600 gives "60:00".
std::string Clock(float seconds) {
  int whole = static_cast<int>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", whole / 60, whole % 60);
  return buf;
}

// Without a save store, the difficulty and the map are both sent as 0, giving the labels "D0" and
// "M0".
void SendGameStarted(Engine& e) {
  const PlayerData* r = DATA::d ? &DATA::d->playerData : nullptr;
  nlohmann::ordered_json labels = nlohmann::ordered_json::array(
      {"D" + std::to_string(r ? r->difficulty : 0), "M" + std::to_string(r ? r->playerMap : 0), nullptr});
  e.analytics().Send("gameStarted", {{"labels", labels}}, e.time().unscaledTime);
}

}  // namespace

void GamePlayManager::OnStart() {
  Engine& e = engine();
  SendGameStarted(e);
  const int map = DATA::d ? DATA::d->playerData.playerMap : 0;
  currentMap = LevelSO::ForMap(e, map);
  if (!currentMap) Log::Error("GamePlayManager: no level asset for map " + std::to_string(map));
  coinGain = 0;
  enemyCount = 0;
  timeRemaining = currentMap ? currentMap->timeGame : 0;
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->SetDiffStatus(true);
  if (Object* misc = e.Find("Misc")) carcam = misc->Find("VCamDream");
  if (panelWeaponDestroy) posPanelWeaponDestroy = panelWeaponDestroy->localPosition();
  isOver = false;
  isDefeated = false;
  SwitchMusic("SFX/Gameplay/ThemeMain");
}

// The resume check runs here, on the first frame, after every component of the scene has started.
void GamePlayManager::Begin() {
  begun_ = true;
  DATA* store = DATA::d;
  if (store && store->playerData.inGameSave.isInGame) {
    InGameSave save = store->playerData.inGameSave;
    Resume(save);
    return;
  }
  if (auto* weapons = engine().directory().Find<IRunWeapons>(Reach::Active)) weapons->StartGunManager(true);
  ShowStatusFight("Help Arrive In " + std::to_string(currentMap ? currentMap->totalMenit : 0) + " Minutes!",
                  kStartRibbonMs);
}

void GamePlayManager::Resume(const InGameSave& save) {
  Engine& e = engine();
  DATA* store = DATA::d;
  Object* player = Character(e);
  // A damaged or hand-edited snapshot must not make an endless run: the saved seconds stay within
  // the clock they belong to.
  const float seconds = static_cast<float>(save.timeRemaining);
  if (save.isHellicopterCome) {
    timeRemaining = 0;
    timeHelicopter = std::clamp(seconds, 0.0f, kHelicopterSeconds);
  } else {
    timeRemaining = std::clamp(seconds, 0.0f, currentMap ? std::max(0.0f, currentMap->timeGame) : 0.0f);
  }
  // A character that is not in the game would leave the run, and the hub after it, without a body
  // or stats: the player's own selection stays. (An empty name is the first character's.)
  if (e.assets().TryLoad<CharacterSO>(CharacterSO::PathFor(save.activeCharacter)).asset)
    store->playerData.selectedCharacter = save.activeCharacter;
  else
    Log::Warning("GamePlayManager: the snapshot's character \"" + save.activeCharacter +
                 "\" is not in the game; the selection stays \"" + store->playerData.selectedCharacter + "\"");
  if (player)
    if (auto* weapons = player->GetComponent<IWeaponSystem>()) weapons->UpdateCharacter();
  store->playerData.mySkills = save.mySkill;
  auto* slots = e.directory().Find<IRunWeapons>(Reach::Active);
  if (slots) slots->WeaponPlayers() = save.myGun;

  // The sheet was built at the player's start, before the skills came back: build it again, and
  // let the health and the shield take what the restored skills give.
  auto sheet = RES::PlayerData();
  if (sheet) sheet->LoadStats();
  if (player) {
    if (auto* health = player->GetComponent<HealthSystem>()) {
      if (sheet) health->maxHealth = sheet->maxHealth;
      // A damaged or hand-edited snapshot must neither kill the player on arrival nor overheal.
      int hp = std::clamp(save.currentHP, 1, std::max(1, health->maxHealth));
      health->health = hp;
      health->rawHealth = static_cast<float>(hp);
      health->UpdateBarAgent(static_cast<float>(hp));
    }
    Vec3 at = save.playerPosition.vec();
    player->SetPosition(at);
    if (auto* body = player->GetComponent<Rigidbody>()) body->SetPosition(at);
  }
  if (sheet && sheet->maxShieldCount > 0 && Shield::instance) Shield::instance->init();

  store->playerData.inGameSave = InGameSave();
  store->SaveData();
  if (slots) slots->StartGunManager(false);
}

void GamePlayManager::ShowClock(float seconds, bool red) {
  if (!txtTime) return;
  txtTime->text = Clock(seconds);
  txtTime->color = red ? Color{1, 0.25f, 0.25f, 1} : Color{1, 1, 1, 1};
}

// Below this height the player (or the car being driven) has left the world: pressed through the
// ground by the horde's bodies, or driven off its edge. It would fall for the rest of the run.
constexpr float kFallenBelow = -10;

void GamePlayManager::CatchFall() {
  Engine& e = engine();
  // A fall to that height takes over a second; a look four times a second is soon enough, and
  // spares the search for the driver (a walk over the scene) on most frames.
  fallCheckIn_ -= e.time().deltaTime;
  if (fallCheckIn_ > 0) return;
  fallCheckIn_ = 0.25f;
  Object* mover = ActivePlayer(e);
  if (!mover)  // driving: the character, and its driving part, are switched off meanwhile
    for (IDriver* driver : e.directory().All<IDriver>())
      if (driver->IsDriving() && (mover = driver->Car())) break;
  if (!mover || mover->position().y >= kFallenBelow) return;
  const Vec3 from = mover->position();
  Vec3 back{from.x, 0, from.z};
  NavServer& nav = e.ServerOf<NavServer>();
  // The nearest walkable point, searched ever wider from under where it fell (off the edge, that
  // can be far).
  for (float reach = 4; reach <= 256; reach *= 2)
    if (nav.SamplePosition({from.x, 0, from.z}, reach, &back)) break;
  back.y += 0.5f;
  mover->SetPosition(back);
  if (auto* body = mover->GetComponent<Rigidbody>()) {
    body->SetPosition(back);
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
  char line[160];
  std::snprintf(line, sizeof line, "%s fell out of the world at (%.1f, %.1f, %.1f); put back at (%.1f, %.1f, %.1f)",
                mover->name.c_str(), from.x, from.y, from.z, back.x, back.y, back.z);
  Log::Warning(line);
}

void GamePlayManager::EveryFrame() {
  Engine& e = engine();
  if (!begun_) Begin();
  if (txtKills && shownKills_ != enemyCount) {
    shownKills_ = enemyCount;
    txtKills->text = std::to_string(enemyCount);
  }
  if (RunIsOver(e)) return;
  CatchFall();
  const float dt = e.time().deltaTime;
  if (timeRemaining > 0) {
    timeRemaining -= dt;
    if (timeRemaining < 0) return;
    ShowClock(timeRemaining, false);
    if (txtQuest) txtQuest->text = "Survive for 10 Minutes";
  }
  if (timeRemaining <= 0 && !isOver) {
    isOver = true;
    if (txtTime) {
      txtTime->text = "<color=red>00:00</color>";
      txtTime->color = Color{1, 1, 1, 1};
    }
    PlaceLandingZone();
    ShowStatusFight("Move to the Helicopter Area!", kHelicopterRibbonMs);
  }
  if (!isOver) return;
  if (timeHelicopter > 0) {
    timeHelicopter -= dt;
    if (timeHelicopter < 0) return;
    ShowClock(timeHelicopter, true);
    if (txtQuest) txtQuest->text = "Go to helicopter!";
  }
  if (timeHelicopter <= 0 && !isDefeated) {
    isDefeated = true;
    if (auto* end = e.directory().Find<IRunEnd>(Reach::Active)) end->Gameover(false);
    if (DATA::d) {
      DATA::d->playerData.inGameSave = InGameSave();
      DATA::d->SaveData();
    }
  }
}

// Copies the landing-zone template under one randomly chosen "SaveArea" object, at that object's
// origin. If either is missing, an error is logged and the helicopter countdown runs on without a
// zone.
void GamePlayManager::PlaceLandingZone() {
  Engine& e = engine();
  std::vector<Object*> places = e.FindAllWithTag("SaveArea");
  if (places.empty() || !safeArea || !safeArea->root()) {
    Log::Error("GamePlayManager: no \"SaveArea\" place or no landing-zone template");
    return;
  }
  Object* parent = places[static_cast<size_t>(e.random().Index(static_cast<int>(places.size())))];
  Object* zone = e.Instantiate(*safeArea->root(), parent);
  zone->SetLocalPosition(Vec3(0));
  landingZone_ = zone;
}

void GamePlayManager::ShowStatusFight(std::string text, int time) { StatusFight(this, std::move(text), time); }

// The handle and the text are taken by value, so they live in the coroutine across its waits. The
// ribbon shrinks from double size while fading in, stays until `time` milliseconds have passed
// since the start, then grows and fades out over another 200.
Task GamePlayManager::StatusFight(Handle<GamePlayManager> self, std::string text, int time) {
  if (!self || !self->panelStatusFight) co_return;
  Object* panel = self->panelStatusFight.get();
  self->isShowStatusFight = true;
  Object* ribbon = panel->Find("ribbon");
  if (Object* txt = panel->Find("ribbon/txt"))
    if (auto* t = txt->GetComponent<Text>()) t->text = text;
  std::vector<Handle<Image>> frames;
  for (const char* name : {"Frame1", "Frame2", "Frame3"})
    if (Object* f = panel->Find(name))
      if (auto* img = f->GetComponent<Image>()) frames.push_back(img);
  // A loop count of -1 repeats without end, so these pulses run until they are killed at the
  // bottom.
  if (ribbon) tween::Scale(*ribbon, 1.1f, 0.2f).SetLoops(-1, LoopType::Yoyo);
  for (auto& f : frames) tween::Fade(*f, 0, 0.18f).SetLoops(-1, LoopType::Yoyo);
  auto* group = panel->GetComponent<CanvasGroup>();
  tween::Kill(panel);
  panel->SetLocalScale(Vec3(2));
  if (group) {
    tween::Kill(group);
    tween::Fade(*group, 1, 0.2f);
  }
  tween::Scale(*panel, 1.0f, 0.2f);
  co_await WaitMs(time);
  if (!self) co_return;
  if (group) tween::Fade(*group, 0, 0.2f);
  tween::Scale(*panel, 2.0f, 0.2f);
  co_await WaitMs(200);
  if (!self) co_return;
  self->isShowStatusFight = false;
  // A killed pulse stops wherever it happens to be, between 1 and 1.1 in scale or between full and
  // no alpha, so both are set back for the next showing.
  if (ribbon) {
    tween::Kill(ribbon);
    ribbon->SetLocalScale(Vec3(1));
  }
  for (auto& f : frames)
    if (f) {
      tween::Kill(f.get());
      f->SetAlpha(1);
    }
}

// A second weapon breaking while the panel is out is dropped, not queued; isShow stays set for the
// whole showing, about two seconds.
void GamePlayManager::ShowWeaponBroken(std::shared_ptr<WeaponSO> weaponSO) {
  if (isShow || !panelWeaponDestroy) return;
  isShow = true;
  if (imgWeaponDestroy && weaponSO) imgWeaponDestroy->sprite = weaponSO->icon;
  WeaponBroken(this);
}

Task GamePlayManager::WeaponBroken(Handle<GamePlayManager> self) {
  Object* panel = self->panelWeaponDestroy.get();
  tween::Kill(panel);
  tween::LocalMoveX(*panel, self->posPanelWeaponDestroy.x - 180, 0.2f).SetEase(Ease::OutQuad);
  // The wait includes the 0.2 s slide out, so the panel stands still for about 1.6 s.
  co_await WaitMs(1800);
  if (!self || !self->panelWeaponDestroy) co_return;
  tween::LocalMove(*self->panelWeaponDestroy, self->posPanelWeaponDestroy, 0.2f).SetEase(Ease::OutQuad);
  co_await WaitMs(200);
  if (self) self->isShow = false;
}

// Adds the sheet's bonuses to the values each car had when first seen here, so repeated calls do
// not pile up. A car with a steering rate of 30 and a handling bonus of 5 gets 35 on every call,
// not 40 on the second.
void GamePlayManager::RefreshAllVehicle() {
  auto sheet = RES::PlayerData();
  if (!sheet) return;
  for (Object* car : engine().FindAllWithTag("Car")) {
    auto* controller = car->GetComponent<VehicleController>();
    if (!controller) continue;
    CarBase* base = nullptr;
    for (auto& b : carBases_)
      if (b.car.get() == controller) base = &b;
    if (!base) {
      carBases_.push_back({controller, controller->steeringRate, controller->acceleration});
      // Taken only after the push, which may move the vector's storage.
      base = &carBases_.back();
    }
    controller->steeringRate = base->steeringRate + sheet->handling;
    controller->acceleration = base->acceleration + sheet->speedVehicle;
  }
  // Entries of cars that are gone are dropped last, when no pointer into the list is in use any
  // more.
  std::erase_if(carBases_, [](const CarBase& b) { return !b.car; });
}

void GamePlayManager::FillSnapshot(Engine& e, InGameSave& save) {
  DATA* store = DATA::d;
  auto* clock = instance.get();
  save.isInGame = true;
  if (clock && clock->timeRemaining > 0) {
    save.isHellicopterCome = false;
    save.timeRemaining = static_cast<int>(clock->timeRemaining);
  } else {
    save.isHellicopterCome = true;
    save.timeRemaining = clock ? static_cast<int>(clock->timeHelicopter) : 0;
  }
  // While driving, the position is the car's; the hit points are always the character's own.
  Object* character = Character(e);
  Vec3 at = character ? character->position() : Vec3(0);
  auto sheet = RES::PlayerData();
  if (sheet && sheet->isDriving)
    for (IDriver* driver : e.directory().All<IDriver>())
      if (driver->IsDriving() && driver->Car()) at = driver->Car()->position();
  if (character)
    if (auto* health = character->GetComponent<HealthSystem>()) save.currentHP = health->health;
  save.playerPosition = Vector3Data::From(at);
  if (!store) return;
  save.activeCharacter = store->playerData.selectedCharacter;
  // Always copied, even when empty: a list emptied by breaks or discards must not bring back the
  // previous copy.
  save.mySkill = store->playerData.mySkills;
  if (auto* weapons = e.directory().Find<IRunWeapons>(Reach::Active)) save.myGun = weapons->WeaponPlayers();
}

void GamePlayManager::SetSave() {
  Engine& e = engine();
  // Before the run's first frame the clock, the player and the slots are not the run's yet (a
  // resumed run's are still in the snapshot, which this would overwrite); a finished run has
  // cleared its snapshot, and writing one now would let the hub replay it.
  if (!begun_ || isDefeated || RunIsOver(e) || !DATA::d) return;
  FillSnapshot(e, DATA::d->playerData.inGameSave);
  DATA::d->SaveData();
}

void GamePlayManager::Cheat() {
  if (!engine().config().developmentKeys) return;
  timeRemaining = 5;
  PlaySound("Helicopter");
}

// Only going into a pause saves; coming back from one changes nothing.
void GamePlayManager::OnPause(bool paused) {
  if (paused) SetSave();
}

}  // namespace Kavrel
