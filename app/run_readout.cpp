#include "run_readout.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/player_so.h"
#include "combat/weapon_so.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "progress/run_clock.h"

namespace holdout {
using namespace platform;

namespace {

// The path RES reads the list at; RES itself needs a running frame, and a watcher reads between frames.
constexpr const char* kEnemyList = "Manager/Enemies";
constexpr const char* kStatSheet = "Manager/PlayerData";

// Only what the game has loaded itself: a watcher that loaded resources would change the run.
template <class T>
std::shared_ptr<T> SharedIfThere(Engine& e, const char* path) {
  return std::dynamic_pointer_cast<T>(e.assets().Loaded(path));
}

std::string Clock(const RunReadout& r) {
  auto mmss = [](double s) {
    long whole = static_cast<long>(std::floor(std::max(0.0, s)));
    std::ostringstream o;
    o << whole / 60 << ':' << (whole % 60 < 10 ? "0" : "") << whole % 60;
    return o.str();
  };
  if (r.timeRemaining) return mmss(*r.timeRemaining) + " left";
  return mmss(r.gameTime);
}

template <class T>
std::string Or(const std::optional<T>& v) {
  if (!v) return "-";
  std::ostringstream o;
  o << *v;
  return o.str();
}

}  // namespace

Object* FindPlayer(Engine& e) { return e.FindWithTag("Player"); }

RunReadout ReadRun(Engine& e) {
  RunReadout r;
  r.scene = e.activeSceneName();
  r.gameTime = e.time().time;
  if (auto* clock = e.directory().Find<Kavrel::IRunClock>(platform::Reach::Active)) {
    r.timeRemaining = clock->GetTimeRemain();
    if (int k = clock->EnemyCount(); k >= 0) r.kills = k;
    if (int c = clock->CoinGain(); c >= 0) r.coinsGained = c;
  }
  if (auto list = SharedIfThere<ObjectList>(e, kEnemyList)) {
    int alive = 0;
    for (auto& h : list->items)
      if (h) ++alive;
    r.zombiesAlive = alive;
  }
  if (Object* player = FindPlayer(e))
    if (auto* health = player->GetComponent<Kavrel::HealthSystem>()) {
      r.health = health->health;
      r.maxHealth = health->maxHealth;
    }
  // With run weapons, the weapon in hand counts once the slots have started (before that the sheet
  // still holds the hub's weapon).
  auto* weapons = e.directory().Find<Kavrel::IRunWeapons>(platform::Reach::Active);
  if (weapons) r.slots = static_cast<int>(weapons->WeaponPlayers().size());
  if (auto sheet = SharedIfThere<Kavrel::PlayerSO>(e, kStatSheet);
      sheet && sheet->weapon && FindPlayer(e) && (!weapons || !weapons->WeaponPlayers().empty()))
    r.weapon = sheet->weapon->nama;
  return r;
}

std::string ProgressLines::Format(const RunReadout& r) {
  std::ostringstream o;
  o << "[" << Clock(r) << "] " << r.scene << "  zombies " << Or(r.zombiesAlive) << "  kills " << Or(r.kills)
    << "  health ";
  if (r.health) o << *r.health << '/' << Or(r.maxHealth);
  else o << '-';
  o << "  weapon " << Or(r.weapon) << "  slots " << Or(r.slots) << "  coins " << Or(r.coinsGained);
  return o.str();
}

void ProgressLines::AfterFrame(Engine& e, std::ostream& err) {
  long minute = static_cast<long>(std::floor(e.time().time / 60.0 + 1e-9));
  if (minute <= minute_) return;
  minute_ = minute;
  err << "holdout: " << Format(ReadRun(e)) << '\n';
}

}  // namespace holdout
