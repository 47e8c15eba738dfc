#include "combat/res.h"

#include <string>

#include "control/input_channel.h"
#include "platform/core/engine.h"

using namespace platform;

namespace Kavrel {

namespace {

template <class A>
std::shared_ptr<A> Shared(const char* path) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  platform::Register<A>();  // the file names its type, which must be known before it is read
  std::shared_ptr<Asset> a;
  try {
    a = engine->assets().Load(path);
  } catch (const ContentError& e) {
    Log::Error(std::string("RES: \"") + path + "\" is broken: " + e.what());
    return nullptr;
  }
  auto typed = std::dynamic_pointer_cast<A>(a);
  if (!a) Log::Error(std::string("RES: no resource \"") + path + "\" (a " + TypeOf<A>().name + ")");
  else if (!typed) Log::Error(std::string("RES: \"") + path + "\" is not a " + TypeOf<A>().name);
  return typed;
}

}  // namespace

std::shared_ptr<PlayerSO> RES::PlayerData() { return Shared<PlayerSO>("Manager/PlayerData"); }
std::shared_ptr<Pellacore::Tamblewick::Actors::InputChannel> RES::InputChannel() {
  return Shared<Pellacore::Tamblewick::Actors::InputChannel>("Manager/Input Channel");
}
std::shared_ptr<ObjectList> RES::EnemyList() { return Shared<ObjectList>("Manager/Enemies"); }

}  // namespace Kavrel
