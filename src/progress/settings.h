#pragma once
// The player's settings (music, sound, vibration, graphics quality): kept in the preferences file,
// never in the player record, and shown by the settings panel that the hub's gear button and the
// run's pause panel open.
#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/quality.h"
#include "platform/ui/ui.h"

struct Settings {
  bool music = true;
  bool sound = true;
  bool vibration = true;
  platform::QualitySetting quality = platform::QualitySetting::Auto;
};

// Unknown or missing values read as the defaults above.
Settings LoadSettings(platform::Prefs& prefs);
void SaveSettings(platform::Prefs& prefs, const Settings& settings);

// The settings take effect: the sound service's mute switches and the engine's graphics quality.
void ApplySettings(platform::Engine& engine, const Settings& settings);

// A short vibration of the device, where it has one (the browser's navigator.vibrate), unless the
// player switched vibration off. Nothing happens without an output (the desktop, headless runs).
void Vibrate(int milliseconds);
// Where vibrations go; the browser's entry point sets it. An empty function removes it.
void SetVibrationOutput(std::function<void(int milliseconds)> output);

class SettingsPanel : public platform::Component {
 public:
  static constexpr const char* kTypeName = "SettingsPanel";
  static void Describe(platform::TypeBuilder<SettingsPanel>& t);

  // The labels that show each switch's state.
  platform::Handle<platform::Text> musicText, soundText, vibrationText, qualityText;

  void Open();
  void Close();
  void ToggleMusic();
  void ToggleSound();
  void ToggleVibration();
  // Auto, low, medium, high, and round again.
  void NextQuality();
  bool IsOpen() const;
  const Settings& settings() const { return settings_; }

  void OnWake() override;

 private:
  void Changed();
  void ShowState();
  Settings settings_;
};
