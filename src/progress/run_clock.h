#pragma once
// The timed run's clock as the folders below the run see it. Implemented by the run manager
// (Kavrel.GamePlayManager, run/), which registers in the engine's directory; found with
// engine.directory().Find<Kavrel::IRunClock>(platform::Reach::Active). Called
// by health (effects switch, coin and kill counts, the car camera's shake), the stat sheet
// (RefreshAllVehicle) and the store's development key G (SetRemainingTime). It lives here because the store, the lowest
// caller, is here.
namespace platform {
class Object;
}

namespace Kavrel {

class IRunClock {
 public:
  virtual ~IRunClock() = default;
  // `FxHitOrDie`: whether hits and deaths spawn their effects.
  virtual bool HitAndDeathEffects() const = 0;
  // `coinGain` += coins: a coin drop of this run.
  virtual void AddCoinGain(int coins) = 0;
  // `enemyCount` += count: zombies killed in this run.
  virtual void AddEnemyCount(int count) = 0;
  // The driving camera's object (`carcam`), or none before the run has started.
  virtual platform::Object* CarCamera() const = 0;
  // The main clock's seconds left, and the development key's jump to the end of it.
  virtual float GetTimeRemain() const = 0;
  virtual void SetRemainingTime(float seconds) = 0;
  // Applies the stat sheet's vehicle bonuses to every car (after the sheet is rebuilt).
  virtual void RefreshAllVehicle() = 0;
  // What the run has counted so far (`enemyCount`, `coinGain`), read by the progress lines and the
  // bot's result; -1 from a clock that does not say.
  virtual int EnemyCount() const { return -1; }
  virtual int CoinGain() const { return -1; }
};

}  // namespace Kavrel
