/*
 * Turns the end of a run into texts on the panel, an analytics event and a changed progress
 * record, in that order. Gameover takes the clocks, kills and coins from GamePlayManager, the
 * weapon count from the active IRunWeapons and the map from the saved PlayerData; a source that is
 * absent counts as zero. GoNext saves nothing itself, so what the next scene reads has to be
 * written by Gameover.
 */
#include "run/gameover_manager.h"

#include <cstdio>

#include "progress/data.h"
#include "progress/sound.h"
#include "run/game_play_manager.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<GameoverManager> GameoverManager::instance;

void GameoverManager::Describe(TypeBuilder<GameoverManager>& t) {
  t.Field("panelGameover", &GameoverManager::panelGameover);
  t.Field("txtInfo", &GameoverManager::txtInfo);
  t.Field("txtSurviveTime", &GameoverManager::txtSurviveTime);
  t.Field("txtZombieCount", &GameoverManager::txtZombieCount);
  t.Field("txtWeaponUsed", &GameoverManager::txtWeaponUsed);
  t.Field("txtCoinGain", &GameoverManager::txtCoinGain);
  t.Field("resultBurst", &GameoverManager::resultBurst);
  t.Operation("Gameover", &GameoverManager::Gameover);
  t.Operation("GoNext", &GameoverManager::GoNext);
}

void GameoverManager::OnWake() {
  instance = this;
  engine().directory().Register<IRunEnd>(*this);
}

void GameoverManager::OnDestroy() {
  // A newer manager may have taken the slot in its own OnWake; it must not be cleared from here.
  if (instance == this) instance = nullptr;
  engine().directory().Leave<IRunEnd>(*this);
}

int GameoverManager::Score(float timeGame, float timeRemaining, float timeHelicopter) {
  // With timeGame 300 and 100 left the result is 200, and the helicopter part is 0. Once the main
  // clock is at 0 it is 300 plus the used part of kHelicopterSeconds. Fractions of a second are
  // cut off.
  float used = timeGame - std::max(0.0f, timeRemaining);
  float helicopter = timeRemaining > 0 ? 0 : GamePlayManager::kHelicopterSeconds - std::max(0.0f, timeHelicopter);
  return static_cast<int>(used + helicopter);
}

void GameoverManager::Gameover(bool isWIn) {
  Engine& e = engine();
  for (ISummoner* summoner : e.directory().All<ISummoner>(Reach::Active)) summoner->FreezeZombies();
  // A second call freezes the summoners again but stops here, so the map cannot advance twice for
  // one run.
  if (isGameover) return;
  isGameover = true;
  result_ = isWIn;
  if (panelGameover) {
    tween::Kill(panelGameover.get());
    tween::Fade(*panelGameover, 1, 0.2f).SetUpdate(true);
    panelGameover->blocksRaycasts = true;
    panelGameover->interactable = true;
  }
  DATA* store = DATA::d;
  PlayerData* r = store ? &store->playerData : nullptr;
  const int map = r ? r->playerMap : 0;
  auto level = LevelSO::ForMap(e, map);
  GamePlayManager* clock = GamePlayManager::instance;
  const float timeGame = level ? level->timeGame : 0;
  int score = clock ? Score(timeGame, clock->timeRemaining, clock->timeHelicopter) : 0;
  char buf[32];
  // 125 seconds read "02:05". Minutes are not carried into hours: 3725 seconds read "62:05".
  std::snprintf(buf, sizeof buf, "%02d:%02d", score / 60, score % 60);
  if (txtSurviveTime) txtSurviveTime->text = buf;
  if (txtZombieCount) txtZombieCount->text = std::to_string(clock ? clock->enemyCount : 0);
  auto* weapons = e.directory().Find<IRunWeapons>(Reach::Active);
  if (txtWeaponUsed) txtWeaponUsed->text = "Weapon Used : " + std::to_string(weapons ? weapons->WeaponUsed() : 0);
  if (txtCoinGain) txtCoinGain->text = "+" + std::to_string(clock ? clock->coinGain : 0);

  // Built before the victory branch moves the record on, so the labels name the map just played.
  nlohmann::ordered_json labels = nlohmann::ordered_json::array(
      {"D" + std::to_string(r ? r->difficulty : 0), "M" + std::to_string(map), nullptr});
  e.analytics().Send("gameFinished", {{"completed", isWIn}, {"score", score}, {"labels", labels}},
                     e.time().unscaledTime);

  if (r) r->inGameSave = InGameSave();
  if (!isWIn) {
    PlaySound("Defeated");
    if (txtInfo) {
      txtInfo->text = "DEFEATED!";
      txtInfo->color = Color{1, 0.36f, 0.3f, 1};
    }
    // The cleared snapshot is written too: an earlier one must not survive a lost run.
    if (store) store->SaveData();
    return;
  }
  if (resultBurst) resultBurst->Play();
  PlaySound("Victory");
  if (txtInfo) {
    txtInfo->text = "VICTORY!";
    txtInfo->color = Color{1, 0.83f, 0.3f, 1};
  }
  // r is set only when store is, so the save below needs no check of its own.
  if (!r) return;
  r->playerMap += 1;
  // Maps count 0, 1, 2. Winning map 2 of difficulty 1 makes 3, which becomes map 0 of difficulty
  // 2.
  if (r->playerMap >= kMapsPerDifficulty) {
    r->unlockedNewDifficulty = true;
    r->playerMap = 0;
    r->difficulty += 1;
  } else {
    r->unlockedNewMap = true;
  }
  store->SaveData();
}

void GameoverManager::GoNext() {
  PlaySound("Click");
  engine().LoadScene("NewHome");
}

}  // namespace Kavrel
