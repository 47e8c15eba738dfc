#pragma once
// The timed run's manager in "Main": the main clock, then the helicopter phase with its landing
// zone and 60-second clock, the run snapshot written when the game goes to the background and
// restored when a run starts with one, the status ribbon, the broken-weapon notice and the
// vehicles' bonuses.
//
// Start order: the scene's other components start first (the level-up component empties the
// run lists, the player's health takes its maximum, the stat sheet is built); the resume or the
// fresh start runs on this component's first frame, after every start of the scene.
#include <memory>
#include <string>
#include <vector>

#include "combat/links.h"
#include "platform/core/engine_singleton.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/ui.h"
#include "progress/player_data.h"
#include "progress/run_clock.h"
#include "run/level.h"

namespace Kavrel {

class GamePlayManager : public platform::Component, public IRunClock, public IWeaponBrokenNotice {
 public:
  static constexpr const char* kTypeName = "Kavrel.GamePlayManager";
  static void Describe(platform::TypeBuilder<GamePlayManager>& t);

  static constexpr float kHelicopterSeconds = 60;
  static constexpr int kStartRibbonMs = 2500;
  static constexpr int kHelicopterRibbonMs = 5000;

  static platform::EngineSingleton<GamePlayManager> instance;
  platform::Handle<platform::Text> txtTime;
  std::shared_ptr<platform::Template> safeArea;
  platform::Handle<platform::Text> txtQuest;
  platform::Handle<platform::Text> txtKills;  // the run's kills beside the clock
  bool isOver = false;
  platform::Handle<platform::Object> panelWeaponDestroy;
  platform::Handle<platform::Image> imgWeaponDestroy;
  bool isShow = false;
  platform::Vec3 posPanelWeaponDestroy{0};
  platform::Handle<platform::Object> panelStatusFight;
  bool isShowStatusFight = false;
  float timeRemaining = 0;
  float timeHelicopter = kHelicopterSeconds;
  bool isDefeated = false;
  int coinGain = 0;
  int enemyCount = 0;
  platform::Handle<platform::Object> carcam;
  bool FxHitOrDie = true;
  std::shared_ptr<LevelSO> currentMap;

  void ShowStatusFight(std::string text, int time);
  void ShowWeaponBroken(std::shared_ptr<WeaponSO> weaponSO) override;
  // Writes the snapshot and saves; nothing before the run's first frame or once it is over.
  void SetSave();
  // A development button: the main clock to 5 s and the helicopter's sound (only with --dev).
  void Cheat();
  LevelSO* GetLevelSO() const { return currentMap.get(); }
  // The landing zone placed in the helicopter phase, or none.
  platform::Object* landingZone() const { return landingZone_.get(); }
  // The run's first frame has passed (the resume or the fresh start has run).
  bool begun() const { return begun_; }

  // IRunClock
  bool HitAndDeathEffects() const override { return FxHitOrDie; }
  void AddCoinGain(int coins) override { coinGain += coins; }
  void AddEnemyCount(int count) override { enemyCount += count; }
  int EnemyCount() const override { return enemyCount; }
  int CoinGain() const override { return coinGain; }
  platform::Object* CarCamera() const override { return carcam.get(); }
  float GetTimeRemain() const override { return timeRemaining; }
  void SetRemainingTime(float seconds) override { timeRemaining = seconds; }
  void RefreshAllVehicle() override;

  // Fills a snapshot from the running run (the clock, the player, the character, the skills and
  // the slots); shared with the pause panel's way home.
  static void FillSnapshot(platform::Engine& engine, InGameSave& save);

  void OnWake() override;
  void OnStart() override;
  void EveryFrame() override;
  void OnPause(bool paused) override;
  void OnDestroy() override;

 private:
  void Begin();
  // Puts a player (or the car it drives) that fell out of the world back on the nearest ground.
  void CatchFall();
  void Resume(const InGameSave& save);
  void PlaceLandingZone();
  void ShowClock(float seconds, bool red);
  static platform::Task StatusFight(platform::Handle<GamePlayManager> self, std::string text, int time);
  static platform::Task WeaponBroken(platform::Handle<GamePlayManager> self);

  bool begun_ = false;
  int shownKills_ = -1;  // the count txtKills shows, so the text changes only with it
  float fallCheckIn_ = 0;  // seconds to the next look for a fall out of the world
  platform::Handle<platform::Object> landingZone_;
  // Each car's authored steering rate and acceleration, kept the first time it is refreshed, so
  // the bonuses are set on top of them rather than added again.
  struct CarBase {
    platform::Handle<platform::VehicleController> car;
    float steeringRate, acceleration;
  };
  std::vector<CarBase> carBases_;
};

}  // namespace Kavrel
