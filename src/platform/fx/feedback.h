#pragma once
// Feedback players: short presentation effects that game code plays on an event. A player can
// raise a floating text (a number rising from its object and fading out) and shake an object (the
// camera, by its local position); each part is switched on in content.
//
//   damageFeedback->PlayText(std::to_string(damage));   // "54" rises over the zombie
//   carcamFeedback->Play();                              // the camera shakes
#include <string>

#include "platform/fx/fx_server.h"

namespace platform {

struct FloatingTextSettings {
  static constexpr const char* kTypeName = "FloatingText.Settings";
  bool enabled = false;
  std::string text;          // shown by Play(); PlayText replaces it
  Vec3 offset{0, 1.5f, 0};   // start, from the player's object
  float spread = 0;          // random sideways start, up to this far either way
  float rise = 1;            // units it climbs over its duration
  float duration = 0.8f;
  float size = 1;
  Color color{1, 1, 1, 1};
  // Over its duration it also moves `drift` units along the ground away from the object tagged
  // `awayFromTag` (a zombie's damage numbers leave the player's body clear).
  std::string awayFromTag;
  float drift = 0;
  // It starts (1 + pop) times its size and settles to it in the first fifth (critical hits).
  float pop = 0;
  static void Describe(TypeBuilder<FloatingTextSettings>& t);
};

class FeedbackPlayer : public Component {
 public:
  static constexpr const char* kTypeName = "FeedbackPlayer";
  static void Describe(TypeBuilder<FeedbackPlayer>& t);

  FloatingTextSettings floatingText;
  ShakeSettings shake;
  bool unscaledTime = false;  // runs while the game is paused

  void Play();
  void PlayText(std::string text);
  // Ends this player's shakes at once (the object returns to its place); floating texts go on.
  void Stop();
  bool isShaking() const;

  void OnDisable() override;

 private:
  void Run(const std::string& text);
  FxServer* server_ = nullptr;
};

// The object a floating text makes: it climbs `rise` over `duration`, fading its text, and then
// removes its object.
class FloatingText : public Component {
 public:
  static constexpr const char* kTypeName = "FloatingText";
  static void Describe(TypeBuilder<FloatingText>& t);

  float rise = 1;
  float duration = 0.8f;
  bool unscaledTime = false;
  Vec3 drift{0};  // world units over the duration, besides the rise
  float pop = 0;

  float progress() const { return duration > 0 ? std::min(elapsed_ / duration, 1.0f) : 1.0f; }

  void OnStart() override;
  void EveryFrame() override;

 private:
  float elapsed_ = 0;
  Vec3 start_{0};
  float startAlpha_ = 1;
  float startSize_ = 1;
};

}  // namespace platform
