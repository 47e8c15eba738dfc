#pragma once
// The splash and scene-change utility of the first scene; it survives every later scene load.
#include <functional>
#include <string>

#include "platform/core/engine_singleton.h"
#include "platform/ui/ui.h"

class TovikKits : public platform::Component {
 public:
  static constexpr const char* kTypeName = "TovikKits";
  static void Describe(platform::TypeBuilder<TovikKits>& t);

  static platform::EngineSingleton<TovikKits> k;
  platform::Handle<platform::Object> logo;   // a filled image; its parent holds the splash
  platform::Handle<platform::Object> text;   // the caption shown once the logo is full
  platform::Handle<platform::Object> sound;  // holds the splash's audio source
  float waktuLoad = 4;                       // seconds of splash
  platform::Handle<platform::CanvasGroup> fader;

  // Plays the splash, then runs `act`.
  void Loading(std::function<void()> act);
  // Fades the fader in, then loads the scene in the background.
  void LoadWithLoadingScreen(std::string sceneName);
  void LoadAsyncScene(std::string sceneName);
  // Back to the first scene with a fresh progress store.
  void RestartGame();
  void StartDOTS() {}
  void StopDOTS() {}

  void OnWake() override;
  void OnDestroy() override;
};

// Starts the splash when the first scene starts, and then the hub.
class TriggerSample : public platform::Component {
 public:
  static constexpr const char* kTypeName = "TriggerSample";
  void OnStart() override;
};
