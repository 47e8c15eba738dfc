#pragma once
// A door in a scene's content that leads to another scene behind the loading fade (the hub's story
// door into the home "MainWithUI"). Zones and buttons call Open.
#include <string>

#include "platform/core/engine.h"

namespace Kavrel {

class StoryDoor : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.StoryDoor";
  static void Describe(platform::TypeBuilder<StoryDoor>& t);
  std::string sceneName = "MainWithUI";
  bool opened = false;  // a door leads once; the fade takes over from there

  void Open();
};

}  // namespace Kavrel
