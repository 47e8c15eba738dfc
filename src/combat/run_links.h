#pragma once
// How health reaches the components of the run that are built in folders on top of this one (the
// run clock, the end screen, the summoner, the enemy agent, the car's driver, the player mover):
// by their content type names, their described fields and their named operations. Where one is
// not in the scene the step that needs it is skipped, so health works in any scene.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "progress/sound.h"

namespace Kavrel {

namespace link {
inline constexpr const char* kEnemyAgent = "Kavrel.EnemyAgent";
inline constexpr const char* kGamePlayManager = "Kavrel.GamePlayManager";
inline constexpr const char* kGameoverManager = "Kavrel.GameoverManager";
inline constexpr const char* kZombieManager = "Kavrel.ZombieManager";
inline constexpr const char* kDriving = "Kavrel.Driving";
inline constexpr const char* kControllerExtention = "Kavrel.ControllerExtention";
inline constexpr const char* kMover = "Pellacore.Tamblewick.Actors.TamblewickMover";
}  // namespace link

// The first component of the object whose type has the name, or none.
platform::Component* ComponentNamed(const platform::Object& o, std::string_view typeName);
// A described field's value as content writes it (object references as paths); none when the
// type has no such field.
std::optional<platform::Json> ReadField(const platform::Component& c, std::string_view field);
bool ReadBool(const platform::Component& c, std::string_view field, bool fallback);
double ReadNumber(const platform::Component& c, std::string_view field, double fallback);
// False when the type has no such field or the value does not fit it.
bool WriteField(platform::Component& c, std::string_view field, const platform::Json& value);
bool AddToWholeField(platform::Component& c, std::string_view field, int amount);

// Per engine: the run's managers, found once and kept while they live.
class RunLinks : public platform::Server {
 public:
  static RunLinks& Of(platform::Engine& e) { return e.ServerOf<RunLinks>(); }

  // The run clock's type name. A test binary that already holds another stand-in under the real
  // name (names are unique in a program) points this at its own.
  std::string runClockType = link::kGamePlayManager;

  // The first active and enabled component of the type in the scene, or none. While there is none
  // the scene is searched again at most once a frame.
  platform::Component* gamePlay() { return Find(gamePlay_, runClockType); }
  platform::Component* gameover() { return Find(gameover_, link::kGameoverManager); }
  platform::Component* zombies() { return Find(zombies_, link::kZombieManager); }

  // The run clock's effects switch; off when there is no run clock.
  bool hitAndDeathEffects();

  void SceneChanged(const std::string&) override;

 private:
  struct Slot {
    platform::Handle<platform::Component> found;
    int64_t missedFrame = -1;
  };
  platform::Component* Find(Slot& slot, std::string_view typeName);
  Slot gamePlay_, gameover_, zombies_;
};

// Health's sounds go through the sound service as every other caller's do (its background load,
// then its sources); nothing plays when there is no service.
// A keyed effect, "SFX/" + key ("Gameplay/Hit"): silent while effects are muted.
void PlaySound(std::string_view key);
// An effect by its full path ("SFX/ZombieSplat"), which plays whatever the mute switch says.
void PlaySoundPath(std::string_view path);

// Rounding to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double v);

}  // namespace Kavrel
