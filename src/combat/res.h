#pragma once
// The shared "Manager" assets, as the running engine caches them: every caller gets the same
// instance. None when no engine runs or the content lacks the asset (the content check reports
// that). The third, the input hub, is handed out by its own folder (InputChannel::Shared(),
// control/input_channel.h) with the same loader.
#include <memory>
#include <string>

#include "combat/player_so.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"

namespace Kavrel {

class RES {
 public:
  // "Manager/PlayerData": the stat sheet.
  static std::shared_ptr<PlayerSO> PlayerData();
  // "Manager/Enemies": the living enemies.
  static std::shared_ptr<platform::ObjectList> EnemyList();

  // The running engine's shared asset of type A at the path; none, with a log line, when it is
  // missing, broken or of another type.
  template <class A>
  static std::shared_ptr<A> Shared(const char* path);
};

template <class A>
std::shared_ptr<A> RES::Shared(const char* path) {
  platform::Engine* engine = platform::Engine::CurrentOrNull();
  if (!engine) return nullptr;
  platform::Register<A>();  // the file names its type, which must be known before it is read
  auto loaded = engine->assets().TryLoad<A>(path);
  if (!loaded) platform::Log::Error("RES: " + loaded.Reason());
  return loaded.asset;
}

}  // namespace Kavrel
