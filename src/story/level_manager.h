#pragma once
// The room run of "LevelScene": a fight in the rooms of one map. Each room summons its waves at the
// room's spawn points (the boss first in the last room); a cleared room drops the reward chosen at
// the previous room's gate and raises the exit gates, and walking through a gate starts the next
// room in the same hall. The last room cleared is the victory, the player's death the defeat; the
// result panel leads back to the home "MainWithUI".
#include <memory>
#include <string>
#include <vector>

#include "combat/player_so.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/assets.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"
#include "run/level.h"

namespace Kavrel {

// A tutorial that plays the opening of the first room run registers under this when it wakes.
// While one is there and the tutorial stage is one of the opening's (0 or 1), the first wave waits
// for its dialog (SelesaiDialog); otherwise the room starts its own first wave.
class IOpeningDirector {
 public:
  virtual ~IOpeningDirector() = default;
};

class LevelManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.LevelManager";
  static void Describe(platform::TypeBuilder<LevelManager>& t);

  static platform::EngineSingleton<LevelManager> Instance;
  std::shared_ptr<platform::Template> PlayerCharacter;  // not used by the room run
  platform::Handle<platform::Object> levelIndicator;  // its text shows the wave being summoned
  std::shared_ptr<platform::Template> summonFx;
  std::shared_ptr<LevelSO> detailMap;
  std::vector<std::shared_ptr<platform::Template>> enemyTemplates, bossTemplates, miniBossTemplates;
  platform::Handle<platform::Object> currentPlayer;
  platform::Handle<platform::Object> arrow;
  platform::Handle<platform::Object> currentMaps;  // children "EnemySpawns", "GirlPoint", "PlayerStart"
  platform::Handle<platform::Object> bossIndicator;
  int currentWave = 0;
  int currentMapCount = 0;
  platform::Handle<platform::VirtualCamera> Vcam, GirlCam;
  platform::Handle<platform::CanvasGroup> panelGameOver;
  platform::Handle<platform::Object> panelRefreshExitGate;
  bool isSummoning = false;
  bool playerSpawned = false;
  bool isRewardSpawn = false;
  bool isGameOver = false;
  bool isLevelStarted = false;
  int designedWave = 2;
  std::shared_ptr<PlayerSO> playerData;

  // Real seconds after the room opens before it starts its own first wave.
  static constexpr int kFirstWaveDelayMs = 1000;
  static constexpr float kGateHiddenHeight = -8.82f;

  void InitLevel();
  platform::Task RunOpening();
  // Starts the room's first wave (or the boss of the last room) and lowers the gates; once a room.
  void SelesaiDialog();
  platform::Task End1();
  void GameOver();
  void ShowGameover(bool isWin);
  void RestartExitGate();
  void RefreshGate();
  void CheckEnemy();
  // A gate was walked through: the next room opens (count up, waves, reward drop and gates reset).
  void NextRoom();
  void GoHome();

  // Live enemies of the shared list: removed or destroyed ones do not count.
  static int LiveEnemies(const platform::ObjectList* list);
  const platform::ObjectList* enemyList() const { return enemies_.get(); }
  bool roomEmpty() const { return RoomEmpty(); }
  bool IsLastRoom() const { return detailMap && detailMap->MapCount == currentMapCount + 1; }
  bool roomStarted() const { return roomStarted_; }
  bool gatesUp() const { return gatesUp_; }
  // "victory", "defeat", or "" while the run goes on.
  std::string result() const { return result_; }

  void OnWake() override;
  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  platform::Task SummonEnemy();
  platform::Task SummonMiniBoss(std::vector<std::shared_ptr<platform::Template>> bossData);
  static platform::Task StartFirstWaveLater(platform::Handle<LevelManager> self, int room);
  void ShowFatefulPanel();
  void SetArrow(bool on);
  void RaiseGates();
  void DropReward();
  std::vector<platform::Object*> Gates() const;
  platform::Object* Spawns() const;
  platform::Object* RoomChild(std::string_view name) const;
  bool RoomEmpty() const;
  bool roomStarted_ = false;  // SelesaiDialog ran for this room
  int roomsOpened_ = 0;  // rooms entered through a gate in this scene
  bool gatesUp_ = false;
  std::string result_;
  std::shared_ptr<platform::ObjectList> enemies_;
  std::vector<platform::Handle<platform::Object>> spawned_;  // this room's enemies, listed or not yet
};

// Whether a tutorial stage is one of the opening's, whose first wave a dialog starts.
bool IsOpeningStage(int tutorialStage);

}  // namespace Kavrel
