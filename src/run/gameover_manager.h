#pragma once
// The end screen of the timed run: it stops the horde, shows the result with the time survived,
// the kills, the weapons used and the coins earned, reports the end, clears the snapshot and, on a
// victory, advances the map (three a difficulty) and then the difficulty.
#include <optional>

#include "combat/links.h"
#include "platform/core/engine_singleton.h"
#include "platform/fx/particles.h"
#include "platform/ui/ui.h"

namespace Kavrel {

class GameoverManager : public platform::Component, public IRunEnd {
 public:
  static constexpr const char* kTypeName = "Kavrel.GameoverManager";
  static void Describe(platform::TypeBuilder<GameoverManager>& t);
  static constexpr int kMapsPerDifficulty = 3;

  static platform::EngineSingleton<GameoverManager> instance;
  platform::Handle<platform::CanvasGroup> panelGameover;
  platform::Handle<platform::Text> txtInfo;
  bool isGameover = false;
  platform::Handle<platform::Text> txtSurviveTime, txtZombieCount, txtWeaponUsed, txtCoinGain;
  platform::Handle<platform::ParticleSystem> resultBurst;

  void Gameover(bool isWIn) override;
  bool IsGameover() const override { return isGameover; }
  void GoNext();
  // The result once the run has ended: true for a victory.
  std::optional<bool> result() const { return result_; }
  // Seconds survived: the main clock's used part plus the helicopter phase's.
  static int Score(float timeGame, float timeRemaining, float timeHelicopter);

  void OnWake() override;
  void OnDestroy() override;

 private:
  std::optional<bool> result_;
};

}  // namespace Kavrel
