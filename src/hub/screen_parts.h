#pragma once
// Lookups and clean-up that every hub screen does on the tiles and rows it builds, and the way a
// screen of its own opens over the yard and closes again.
#include <string_view>

#include "control/input_channel.h"
#include "hub/new_home.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"
#include "progress/sound.h"

namespace hubparts {

// The component at `path` below `o`, or null when either is missing (a screen authored without
// one of its optional children still opens).
template <typename T>
T* At(platform::Object* o, std::string_view path) {
  platform::Object* at = o ? o->Find(path) : nullptr;
  return at ? at->GetComponent<T>() : nullptr;
}
inline platform::Text* TextAt(platform::Object* o, std::string_view path) { return At<platform::Text>(o, path); }
inline platform::Image* ImageAt(platform::Object* o, std::string_view path) { return At<platform::Image>(o, path); }
inline void SetActiveAt(platform::Object* o, std::string_view path, bool on) {
  if (platform::Object* at = o ? o->Find(path) : nullptr) at->SetActive(on);
}

// Detached first, so the old tiles take no tap and no layout in the frame they wait to be destroyed.
inline void RemoveChildren(platform::Object* parent) {
  if (!parent) return;
  auto children = parent->children();
  for (platform::Object* c : children) {
    c->SetParent(nullptr, false);
    c->engine().Destroy(c);
  }
}

// Fades a group in (taking the touches) or out (letting them through at once).
inline void FadeGroup(platform::CanvasGroup& group, bool in, float seconds) {
  platform::tween::Kill(&group);
  platform::tween::Fade(group, in ? 1.0f : 0.0f, seconds);
  group.interactable = in;
  group.blocksRaycasts = in;
}
// Hidden at once, touches passing through.
inline void HideGroup(platform::CanvasGroup* group) {
  if (!group) return;
  platform::tween::Kill(group);
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
}
inline bool Shown(const platform::CanvasGroup* group) { return group && group->interactable; }

// A screen of its own over the yard: it fades in and takes the touches, the player stands still
// and the hub names it. False when there is no screen or it is open already.
inline bool OpenScreen(platform::CanvasGroup* group, Kavrel::NewHome::Panel panel, float seconds) {
  if (!group || group->interactable) return false;
  PlaySound("Click");
  FadeGroup(*group, true, seconds);
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = false;
  if (Kavrel::NewHome::instance) Kavrel::NewHome::instance->ShowScreen(panel);
  return true;
}
// Back to the yard; GoHome plays the click and brings the home view back. False when it was not open.
inline bool CloseScreen(platform::CanvasGroup* group, float seconds) {
  if (!group || !group->interactable) return false;
  FadeGroup(*group, false, seconds);
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = true;
  if (Kavrel::NewHome::instance) Kavrel::NewHome::instance->GoHome();
  return true;
}

}  // namespace hubparts
