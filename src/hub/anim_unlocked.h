#pragma once
// The full-screen celebration of something new: a newly reached map or difficulty (played by
// itself when the hub opens after the victory that set the record's flag), and the weapon and
// relic features of the story (`Unlock`). A card's lock shakes and grows, bursts open with a
// sound, a burst of particles, a ribbon, a caption and twinkling stars; a tap on the close button
// ends it. The close button answers one tap a step: its handler goes as the tap is taken.
//
// Only one map or difficulty presentation a hub start, the difficulty first; its flag is cleared
// and saved as it starts. `Unlock` takes the story's step from tutorial stage 7 to 8 and grants the
// feature's 2 keys with it: at any other stage, or a second time, it presents without a reward.
#include <string>

#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"

namespace Kavrel {

// What the tutorial does when the feature presentation closes; a scene without the tutorial has
// none, and the presentation simply ends.
class IDreamMenu {
 public:
  virtual ~IDreamMenu() = default;
  virtual void EnableDreamMenu() = 0;
};

class AnimUnlocked : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.AnimUnlocked";
  static void Describe(platform::TypeBuilder<AnimUnlocked>& t);

  static constexpr float kFadeSeconds = 0.2f, kPopSeconds = 0.2f, kStarSeconds = 0.5f;
  static constexpr float kShakeSeconds = 2, kShakeDegrees = 90, kShakeRandomness = 90, kLockScale = 1.5f;
  static constexpr int kShakeVibrato = 10;
  static constexpr float kLockFadeSeconds = 0.2f, kTapScale = 1.1f, kTapSeconds = 0.5f, kFlySeconds = 0.5f;
  static constexpr int kShakeMs = 1500, kAfterOpenMs = 500, kFlyMs = 500;
  static constexpr int kFeatureKeys = 2, kFeatureStage = 7;

  static platform::EngineSingleton<AnimUnlocked> instance;
  platform::Handle<platform::CanvasGroup> animUnlocked;  // the overlay
  platform::Handle<platform::Object> weaponTarget, relicTarget;
  // Found under the overlay at start by their names ("Ribbon", whose first child is its text,
  // "Weapon", "Relic", "Map", "Difficulty", "txtUnlocked", "tap", "ButtonClose", "BurstAnim").
  platform::Handle<platform::Object> ribbon, weapon, relic, map, difficulty, txtUnlocked, tap;
  platform::Handle<platform::Button> buttonClose;
  platform::Handle<platform::UiParticleEmitter> burstAnim;
  bool isMapAnim = false, isDifficultyAnim = false;

  void RunAnimUnlockMapOrDiff(const std::string& what);
  void AnimUnlockMapDifficulty(platform::Object* gg);
  void CloseAnim(platform::Object* gg);
  void Unlock();
  void TapUnlockRelic();
  void Close();

  // The card on show ("Map", "Difficulty", "Weapon", "Relic"), or empty.
  const std::string& shown() const { return shown_; }
  // The close button takes a tap now.
  bool waitingForTap() const { return waiting_; }

  void OnWake() override { instance = this; }
  void OnStart() override;
  void OnDestroy() override;

 private:
  void FindChildren();
  void FadeOverlay(bool in);
  void HideCaption();
  void PopInCaption();
  void ShakeLock(platform::Object& card);
  void Open(platform::Object& card);
  void Stars(platform::Object& card);
  void ShowCard(platform::Object& card);
  void HideCard(platform::Object* card);
  // The close button runs `next` on its next tap, once.
  void OnTap(std::function<void()> next);
  void SetRibbon(const std::string& text);
  void SetCaption(const std::string& text);
  static platform::Task Present(platform::Handle<AnimUnlocked> self, platform::Handle<platform::Object> card,
                                std::string caption, int step);
  static platform::Task FlyWeaponThenRelic(platform::Handle<AnimUnlocked> self);
  static platform::Task FlyRelicAndEnd(platform::Handle<AnimUnlocked> self);
  std::string shown_;
  bool waiting_ = false;
  platform::Vec3 weaponHome_{0}, relicHome_{0};
};

}  // namespace Kavrel
