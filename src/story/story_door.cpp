/*
 * Leads to another scene once: the first Open sets the latch before any loading starts, and later
 * calls return without a second load.
 */
#include "story/story_door.h"

#include "progress/kits.h"
#include "progress/sound.h"

namespace Kavrel {

void StoryDoor::Describe(platform::TypeBuilder<StoryDoor>& t) {
  t.Field("sceneName", &StoryDoor::sceneName);
  t.Operation("Open", &StoryDoor::Open);
}

void StoryDoor::Open() {
  if (opened) return;
  opened = true;
  PlaySound("Click");
  if (TovikKits::k) TovikKits::k->LoadWithLoadingScreen(sceneName);
  else engine().LoadScene(sceneName);
}

}  // namespace Kavrel
