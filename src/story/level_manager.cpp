/*
 * Runs a chain of rooms as a small state machine. SelesaiDialog starts a room's first wave, and
 * CheckEnemy, polled five times a second, summons the following waves and then drops the reward
 * and raises the gates. A gate calls NextRoom, which resets the room's state and schedules the
 * next first wave; the last room ends in ShowGameover instead. Summoning runs in coroutines, so
 * isSummoning, currentWave and roomsOpened_ keep the poll and late wake-ups from acting on a
 * half-built or past room.
 */
#include "story/level_manager.h"

#include "combat/health_system.h"
#include "combat/res.h"
#include "control/input_channel.h"
#include "platform/anim/animation.h"
#include "platform/core/services.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/sound.h"
#include "run/guidance.h"
#include "story/exit_gate.h"
#include "story/place.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<LevelManager> LevelManager::Instance;

bool IsOpeningStage(int tutorialStage) { return tutorialStage == 0 || tutorialStage == 1; }

void LevelManager::Describe(TypeBuilder<LevelManager>& t) {
  t.Field("PlayerCharacter", &LevelManager::PlayerCharacter);
  t.Field("levelIndicator", &LevelManager::levelIndicator);
  t.Field("summonFx", &LevelManager::summonFx);
  t.Field("currentPlayer", &LevelManager::currentPlayer);
  t.Field("arrow", &LevelManager::arrow);
  t.Field("currentMaps", &LevelManager::currentMaps);
  t.Field("bossIndicator", &LevelManager::bossIndicator);
  t.Field("currentMapCount", &LevelManager::currentMapCount);
  t.Field("Vcam", &LevelManager::Vcam);
  t.Field("GirlCam", &LevelManager::GirlCam);
  t.Field("panelGameOver", &LevelManager::panelGameOver);
  t.Field("panelRefreshExitGate", &LevelManager::panelRefreshExitGate);
  t.Operation("InitLevel", &LevelManager::InitLevel);
  t.Operation("SelesaiDialog", &LevelManager::SelesaiDialog);
  t.Operation("End1", &LevelManager::End1);
  t.Operation("RestartExitGate", &LevelManager::RestartExitGate);
  t.Operation("RefreshGate", &LevelManager::RefreshGate);
  t.Operation("CheckEnemy", &LevelManager::CheckEnemy);
  t.Operation("GoHome", &LevelManager::GoHome);
}

namespace {
// A collection that fails to load becomes an empty list. SummonEnemy then makes nobody but still
// counts the wave, so the room can be finished.
std::vector<std::shared_ptr<Template>> Collection(Engine& e, const std::string& path) {
  auto loaded = e.assets().TryLoad<EnemyCollectionSO>(path);
  if (!loaded) {
    Log::Warning(loaded.Reason());
    return {};
  }
  return loaded.asset->enemys;
}

void SaveRecord() {
  if (DATA::d) DATA::d->SaveData();
}

// Without a record the stage reads as 0, and SetStage does nothing.
int Stage() { return DATA::d ? DATA::d->playerData.tutorialStage : 0; }

void SetStage(int stage) {
  if (!DATA::d) return;
  DATA::d->playerData.tutorialStage = stage;
  SaveRecord();
}

// An enemy that stands in the room: still there, switched on and not dead.
bool Standing(const Object* o) {
  // Inactive objects do not count, so enemies that are made but not yet switched on leave the room
  // looking empty. An object without a HealthSystem counts as standing.
  if (!o || o->destroyed() || !o->activeInHierarchy()) return false;
  const auto* health = o->GetComponent<HealthSystem>();
  return !health || !health->isDie;
}

// Shifts the point by up to 0.1 on x and z and replaces its height with 0.42. A point at (4, 1, 7)
// with draws of 0.05 and -0.1 gives (3.95, 0.42, 7.1).
Vec3 Jittered(Engine& e, const Object& point) {
  const float dx = e.random().Range(-0.1f, 0.1f);
  const float dz = e.random().Range(-0.1f, 0.1f);
  const Vec3 p = point.position();
  return {p.x - dx, 0.42f, p.z - dz};
}

const Quat kMarkerRotation = EulerDegrees({-90, 0, 0});
}  // namespace

int LevelManager::LiveEnemies(const ObjectList* list) {
  if (!list) return 0;
  int live = 0;
  for (const auto& item : list->items)
    if (Standing(item.get())) ++live;
  return live;
}

void LevelManager::OnWake() {
  // Holds back the death check in EveryFrame until InitLevel has run.
  isLevelStarted = false;
  Instance = this;
  Engine& e = engine();
  const int map = DATA::d ? DATA::d->playerData.playerMap : 0;
  auto level = e.assets().TryLoad<LevelSO>("Map/map" + std::to_string(map));
  if (level) detailMap = level.asset;
  else Log::Warning(level.Reason());
  enemyTemplates = Collection(e, "Enemy/Enemy0");
  miniBossTemplates = Collection(e, "Enemy/Enemy2");
  bossTemplates = Collection(e, "Enemy/Boss");
}

void LevelManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelManager::OnStart() {
  if (bossIndicator) bossIndicator->SetActive(false);
  playerData = RES::PlayerData();
  enemies_ = RES::EnemyList();
  // The stat sheet outlives the scene: a death in the last room run left its mirror of the
  // player's health at 0, which the per-frame check would read as a death before the mover
  // copies the new hit points.
  if (playerData) {
    const HealthSystem* health = currentPlayer ? currentPlayer->GetComponent<HealthSystem>() : nullptr;
    // Takes current health if it is above 0, else the maximum, else 1 when there is no health
    // component. A player at 0 of 100 is mirrored as 100, one at 60 as 60. This has to come before
    // InitLevel, which switches the death check on.
    playerData->currentHealth = health && health->health > 0 ? health->health : (health ? health->maxHealth : 1);
    playerData->isFatefulActive = false;  // no part of the game turns the dice on
  }
  InitLevel();
  engine().Invoke(*this, "CheckEnemy", 0, 0.2f);
  ShowFatefulPanel();
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->SetDiffStatus(true);
  const bool directed = engine().directory().Find<IOpeningDirector>() != nullptr;
  // During the opening stages, with a director in the scene, no first wave is scheduled here; the
  // room waits until SelesaiDialog is called.
  if (!(directed && IsOpeningStage(Stage()))) StartFirstWaveLater(this, roomsOpened_);
}

// `room` is the value of roomsOpened_ at the time of scheduling. If NextRoom raises it from 0 to 1
// during the wait, the old task wakes, sees the mismatch and does nothing, so the new room is not
// started early.
Task LevelManager::StartFirstWaveLater(Handle<LevelManager> self, int room) {
  co_await WaitMs(kFirstWaveDelayMs);
  if (self && self->roomsOpened_ == room && !self->isGameOver) self->SelesaiDialog();
}

void LevelManager::ShowFatefulPanel() {
  if (!panelRefreshExitGate) return;
  const bool on = playerData && playerData->isFatefulActive;
  panelRefreshExitGate->SetActive(on);
  if (on)
    if (Object* label = panelRefreshExitGate->Find("status/txt"))
      if (auto* text = label->GetComponent<Text>()) text->text = std::to_string(playerData->fatefulCount);
}

void LevelManager::SetArrow(bool on) {
  if (!arrow) return;
  if (auto* a = arrow->GetComponent<Arrow>()) {
    a->isActive = on;  // the arrow's own frame shows it again only while it is on
    if (on) a->Activate();
    else a->Deactivate();
  }
}

// Prepares the room's numbers but starts no wave. The heal applies only when the stat sheet grants
// one.
void LevelManager::InitLevel() {
  if (currentPlayer && playerData && playerData->healPerLevel > 0)
    if (auto* health = currentPlayer->GetComponent<HealthSystem>()) health->RestoreHeal(playerData->healPerLevel);
  ShowFatefulPanel();
  // designedWave serves twice: it is the number of waves in the room and the most enemies one wave
  // makes. A value of 2 means two waves of up to two enemies each.
  designedWave = currentMapCount >= 1 && currentMapCount <= 4 ? 2 : engine().random().Range(2, 3);
  Log::Info("current map count = " + std::to_string(currentMapCount));
  SetArrow(false);
  isLevelStarted = true;
}

Object* LevelManager::RoomChild(std::string_view name) const { return currentMaps ? currentMaps->Find(name) : nullptr; }

Object* LevelManager::Spawns() const { return RoomChild("EnemySpawns"); }

std::vector<Object*> LevelManager::Gates() const { return engine().FindAllWithTag("ExitGate"); }

// A timed sequence in which the manager and the girl are held as handles and checked again after
// waits, since either may be gone by then. The stage moves from 0 to 1 partway through, and a
// later stage is left alone.
Task LevelManager::RunOpening() {
  Handle<LevelManager> self = this;
  Handle<Object> girl = RoomChild("GirlPoint");
  if (GirlCam && girl) GirlCam->follow = girl;
  co_await WaitMs(200);
  if (!self) co_return;
  if (self->GirlCam) self->GirlCam->priority = 15;
  co_await WaitMs(1000);
  if (!self) co_return;
  if (Stage() == 0) SetStage(1);
  co_await WaitMs(1500);
  if (!self || !girl) co_return;
  if (Object* reward = self->engine().Instantiate("Reward/FirstReward")) {
    reward->SetPosition(girl->position());
    // The world position is set first, then only the local height is replaced, so the reward stays
    // over the girl's spot at height 1.
    reward->SetLocalRotation(Quat(1, 0, 0, 0));
    Vec3 local = reward->localPosition();
    reward->SetLocalPosition({local.x, 1, local.z});
  }
  if (!girl->children().empty())
    if (auto* animator = girl->children()[0]->GetComponentInChildren<Animator>(true)) animator->SetFloat("Move", 0.8f);
  tween::LocalMoveX(*girl, 40, 29);
  // Letting go of the target keeps the camera from following the girl as she slides away.
  if (self->GirlCam) self->GirlCam->follow.reset();
  co_await WaitMs(500);
}

// roomStarted_ lets this take effect once per room, however many callers reach it; NextRoom clears
// the flag.
void LevelManager::SelesaiDialog() {
  if (roomStarted_ || isGameOver) return;
  roomStarted_ = true;
  if (IsLastRoom()) SummonMiniBoss(bossTemplates);
  else SummonEnemy();
  RestartExitGate();
  SetArrow(false);
}

// Running tweens are killed first, or a gate still rising would be pulled back up after being
// hidden. With gatesUp_ off, ExitGate and NextRoom both refuse to lead on.
void LevelManager::RestartExitGate() {
  for (Object* gate : Gates()) {
    tween::Kill(gate);
    Vec3 p = gate->localPosition();
    gate->SetLocalPosition({p.x, kGateHiddenHeight, p.z});
  }
  gatesUp_ = false;
}

// The first wave appears at once and without markers. Later ones wait 250 ms, show markers for 750
// ms while the enemies exist switched off, then switch them on and remove the markers 250 ms
// later.
Task LevelManager::SummonEnemy() {
  Handle<LevelManager> self = this;
  Engine& e = engine();
  // While this is set CheckEnemy takes no step. Without it the poll would find the room empty
  // during the waits and summon again or open the gates.
  isSummoning = true;
  const int wave = currentWave;
  if (levelIndicator)
    if (auto* text = levelIndicator->GetComponent<Text>()) text->text = std::to_string(wave + 1);
  if (wave > 0) {
    co_await WaitMs(250);
    if (!self) co_return;
  }
  std::vector<Handle<Object>> made, markers;
  if (wave < designedWave && !enemyTemplates.empty()) {
    std::vector<Object*> points;
    if (Object* spawns = Spawns()) points = spawns->children();
    for (int i = 0; i < designedWave && !points.empty(); ++i) {
      const auto& tmpl = enemyTemplates[static_cast<size_t>(e.random().Index(static_cast<int>(enemyTemplates.size())))];
      const size_t pick = static_cast<size_t>(e.random().Index(static_cast<int>(points.size())));
      const Vec3 at = Jittered(e, *points[pick]);
      if (wave > 0 && summonFx && summonFx->root())
        markers.push_back(e.Instantiate(*summonFx->root(), at, kMarkerRotation));
      if (tmpl && tmpl->root()) {
        Object* enemy = e.Instantiate(*tmpl->root(), at, Quat(1, 0, 0, 0));
        enemy->SetActive(false);
        made.push_back(enemy);
        spawned_.push_back(enemy);
      }
      // A used point is removed so that two enemies of a wave never share one. With fewer points
      // than designedWave the wave is simply smaller.
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  }
  if (wave > 0) {
    co_await WaitMs(750);
    if (!self) co_return;
  }
  for (auto& enemy : made)
    if (enemy) enemy->SetActive(true);
  if (wave > 0) {
    co_await WaitMs(250);
    if (!self) co_return;
  }
  for (auto& marker : markers)
    if (marker) e.Destroy(marker.get());
  // Both change with no wait in between, so the poll cannot see the flag cleared with the old wave
  // number and start the same wave again.
  self->isSummoning = false;
  self->currentWave += 1;
}

// The templates are taken by value because the coroutine still reads them after its first wait.
// The boss counts as one wave: with designedWave at 2, CheckEnemy summons one ordinary wave after
// the boss falls, before the room is done.
Task LevelManager::SummonMiniBoss(std::vector<std::shared_ptr<Template>> bossData) {
  Handle<LevelManager> self = this;
  Engine& e = engine();
  isSummoning = true;
  if (levelIndicator)
    if (auto* text = levelIndicator->GetComponent<Text>()) text->text = std::to_string(currentWave + 1);
  Object* spawns = Spawns();
  if (!spawns || spawns->children().empty() || bossData.empty()) {
    // With no spawn point or no template the wave is still counted; at wave 0 CheckEnemy would
    // otherwise never move on.
    isSummoning = false;
    currentWave += 1;
    co_return;
  }
  const auto& points = spawns->children();
  const Vec3 at = Jittered(e, *points[static_cast<size_t>(e.random().Index(static_cast<int>(points.size())))]);
  Handle<Object> marker;
  if (summonFx && summonFx->root()) marker = e.Instantiate(*summonFx->root(), at, kMarkerRotation);
  if (bossIndicator) bossIndicator->SetActive(true);
  co_await WaitMs(1500);
  if (!self) co_return;
  const auto& tmpl = bossData[static_cast<size_t>(e.random().Index(static_cast<int>(bossData.size())))];
  if (tmpl && tmpl->root()) {
    Object* boss = e.Instantiate(*tmpl->root(), at, Quat(1, 0, 0, 0));
    boss->name = "Boss";
    boss->SetLocalScale(Vec3(1.3f));
    self->spawned_.push_back(boss);
  }
  co_await WaitMs(500);
  if (!self) co_return;
  if (marker) e.Destroy(marker.get());
  if (self->bossIndicator) self->bossIndicator->SetActive(false);
  self->isSummoning = false;
  self->currentWave += 1;
}

// Looks at both the shared enemy list and this room's own spawns, so an enemy found in just one of
// them still keeps the room closed.
bool LevelManager::RoomEmpty() const {
  if (LiveEnemies(enemies_.get()) > 0) return false;
  for (const auto& enemy : spawned_)
    if (Standing(enemy.get())) return false;
  return true;
}

void LevelManager::CheckEnemy() {
  if (isGameOver) return;
  const bool empty = RoomEmpty();
  // Wave 0 is excluded because SelesaiDialog starts it. With designedWave 2 the count goes from 0
  // to 1 after the first wave, this line brings the second, and at 2 the branch below takes over.
  if (currentWave < designedWave && empty && !isSummoning && currentWave != 0) SummonEnemy();
  if (currentWave >= designedWave && empty && !isSummoning) {
    // In stage 1 this tick only advances the stage. The next one, 0.2 s later, finds stage 2 and
    // goes on to the reward.
    if (Stage() == 1) {
      SetStage(2);
      return;
    }
    // The room stays empty from here on, so without this flag each poll would drop another reward.
    if (isRewardSpawn) return;
    isRewardSpawn = true;
    if (IsLastRoom()) {
      ShowGameover(true);
      return;
    }
    DropReward();
    RaiseGates();
    SetArrow(true);
  }
}

// With no choice recorded nothing is dropped, yet CheckEnemy still raises the gates. The choice is
// cleared only after the reward object exists, so a failed instantiation keeps it.
void LevelManager::DropReward() {
  DATA* store = DATA::d;
  if (!store || store->playerData.rewardChosen == RewardChosen::none) return;
  Object* hint = engine().FindWithTag("Hint");
  Object* reward = engine().Instantiate("Reward/Reward");
  if (!reward) return;
  if (hint) reward->SetPosition(hint->position());
  Vec3 local = reward->localPosition();
  reward->SetLocalPosition({local.x, 2, local.z});
  if (auto* r = reward->GetComponent<Reward>()) r->Show(store->playerData.rewardChosen);
  // The reward is on the floor now: the next gate's choice is the next one to come.
  store->playerData.rewardChosen = RewardChosen::none;
  store->SaveData();
}

void LevelManager::RaiseGates() {
  for (Object* gate : Gates()) {
    tween::Kill(gate);
    tween::LocalMoveY(*gate, 0, 2);
  }
  // Set at once, while the rise still takes two seconds, so a gate can be entered before it is
  // fully up.
  gatesUp_ = true;
}

// The counters change before the calls below that read them: InitLevel picks designedWave from the
// new currentMapCount, and the delayed start compares against the new roomsOpened_. Going from map
// count 4 to 5 is where the fixed two waves give way to a random draw.
void LevelManager::NextRoom() {
  if (isGameOver || !gatesUp_) return;
  currentMapCount += 1;
  roomsOpened_ += 1;
  currentWave = 0;
  isRewardSpawn = false;
  roomStarted_ = false;
  spawned_.clear();
  RestartExitGate();
  if (Object* start = RoomChild("PlayerStart"); start && currentPlayer) {
    PlaceAt(*currentPlayer, start->position());
  }
  InitLevel();
  StartFirstWaveLater(this, roomsOpened_);
}

void LevelManager::EveryFrame() {
  // GameOver sets isGameOver, so a death is handled once although this runs every frame.
  if (!isGameOver && playerData && playerData->currentHealth <= 0 && isLevelStarted) GameOver();
}

void LevelManager::GameOver() {
  if (DATA::d) DATA::d->playerData.isDead = true;
  isGameOver = true;
  ShowGameover(false);
  // Written directly, not through SetStage, because SaveRecord below stores it together with
  // isDead.
  if (Stage() == 3 && DATA::d) DATA::d->playerData.tutorialStage = 4;
  SaveRecord();
}

// Serves both endings. A victory comes here straight from CheckEnemy, without GameOver, so
// isGameOver is also set here to stop the polling, late waves and further rooms.
void LevelManager::ShowGameover(bool isWin) {
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = false;
  std::string title = "DEFEATED!";
  if (isWin) {
    if (DATA::d) {
      DATA::d->playerData.lifetimeStats.completeMap += 1;
      DATA::d->SaveData();
    }
    title = "VICTORY!";
    // A victory where a death was due still ends the first room run: the home's restart would
    // otherwise take the player back to the opening.
    if (Stage() == 3) SetStage(4);
  }
  isGameOver = true;
  // Set before the panel is looked at, so the result is recorded in a scene without one too.
  result_ = isWin ? "victory" : "defeat";
  if (!panelGameOver) return;
  tween::Kill(panelGameOver.get());
  tween::Fade(*panelGameOver, 1, 0.2f);
  panelGameOver->blocksRaycasts = true;
  panelGameOver->interactable = true;
  if (Object* label = panelGameOver->object().Find("panel/txtTitle"))
    if (auto* text = label->GetComponent<Text>()) text->text = title;
  if (Object* home = panelGameOver->object().Find("panel/BtnHome"))
    if (auto* button = home->GetComponent<Button>()) {
      // Clears earlier listeners so that one click leads home once. The new listener holds a
      // handle, because the button may outlive the manager.
      button->onClick.RemoveAllListeners();
      Handle<LevelManager> self = this;
      button->onClick.AddListener([self] {
        if (self) self->GoHome();
      });
    }
}

void LevelManager::GoHome() {
  PlaySound("Click");
  engine().LoadScene("MainWithUI");
}

// Touches only the record after the wait, so it needs no check that the manager still exists. A
// stage other than 2 is left unchanged.
Task LevelManager::End1() {
  co_await WaitMs(2000);
  if (Stage() == 2) SetStage(3);
}

// Each use spends one die and rolls every gate again: with 1 left the count drops to 0 and the
// gates still change, and the next call shows the notice instead.
void LevelManager::RefreshGate() {
  if (!playerData) return;
  if (playerData->fatefulCount <= 0) {
    if (Notice::notice) Notice::notice->NotifUp("Notice!", "Your fateful dice is up!");
    return;
  }
  playerData->fatefulCount -= 1;
  ShowFatefulPanel();
  for (Object* gate : Gates())
    if (auto* g = gate->GetComponent<ExitGate>()) g->Refresh();
}

}  // namespace Kavrel
