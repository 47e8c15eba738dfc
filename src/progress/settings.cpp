/*
 * Keeps the player's music, sound, vibration and graphics choices as text in the engine's prefs
 * and puts them into effect. The panel edits its own copy, settings_: a button changes one field,
 * then Changed() saves the whole set, applies it and redraws the labels. Vibration takes another
 * path: ApplySettings() leaves it out, and Vibrate() reads the stored switch on each call.
 */
#include "progress/settings.h"

#include "platform/core/services.h"
#include "progress/sound.h"

using namespace platform;

namespace {

constexpr const char* kMusic = "settings.music";
constexpr const char* kSound = "settings.sound";
constexpr const char* kVibration = "settings.vibration";
constexpr const char* kQuality = "settings.quality";

// Only the exact text "off" turns a switch off; a missing or unknown value reads as on.
bool ReadSwitch(Prefs& prefs, const char* key) { return prefs.GetString(key, "on") != "off"; }

// A local static is built on first use, so it is ready however early the output is set. Until then
// it is empty and Vibrate() does nothing.
std::function<void(int)>& VibrationOutput() {
  static std::function<void(int)> output;
  return output;
}

}  // namespace

Settings LoadSettings(Prefs& prefs) {
  Settings s;
  s.music = ReadSwitch(prefs, kMusic);
  s.sound = ReadSwitch(prefs, kSound);
  s.vibration = ReadSwitch(prefs, kVibration);
  s.quality = ParseQualitySetting(prefs.GetString(kQuality, "auto")).value_or(QualitySetting::Auto);
  return s;
}

void SaveSettings(Prefs& prefs, const Settings& s) {
  auto on = [](bool b) { return b ? "on" : "off"; };
  prefs.SetString(kMusic, on(s.music));
  prefs.SetString(kSound, on(s.sound));
  prefs.SetString(kVibration, on(s.vibration));
  prefs.SetString(kQuality, NameOf(s.quality));
}

void SetVibrationOutput(std::function<void(int)> output) { VibrationOutput() = std::move(output); }

void Vibrate(int milliseconds) {
  auto& output = VibrationOutput();
  Engine* e = Engine::CurrentOrNull();
  if (!output || !e || !ReadSwitch(e->prefs(), kVibration)) return;
  output(milliseconds);
}

void SettingsPanel::Describe(TypeBuilder<SettingsPanel>& t) {
  t.Field("musicText", &SettingsPanel::musicText);
  t.Field("soundText", &SettingsPanel::soundText);
  t.Field("vibrationText", &SettingsPanel::vibrationText);
  t.Field("qualityText", &SettingsPanel::qualityText);
  t.Operation("Open", &SettingsPanel::Open);
  t.Operation("Close", &SettingsPanel::Close);
  t.Operation("ToggleMusic", &SettingsPanel::ToggleMusic);
  t.Operation("ToggleSound", &SettingsPanel::ToggleSound);
  t.Operation("ToggleVibration", &SettingsPanel::ToggleVibration);
  t.Operation("NextQuality", &SettingsPanel::NextQuality);
}

void SettingsPanel::OnWake() {
  settings_ = LoadSettings(engine().prefs());
  ShowState();
}

// The canvas group itself holds the open state; without one the panel counts as closed.
bool SettingsPanel::IsOpen() const {
  const auto* g = object().GetComponent<CanvasGroup>();
  return g && g->blocksRaycasts;
}

void SettingsPanel::Open() {
  // Reads again, since the prefs may have been saved elsewhere after OnWake().
  settings_ = LoadSettings(engine().prefs());
  ShowState();
  if (auto* g = object().GetComponent<CanvasGroup>()) {
    g->alpha = 1;
    g->interactable = g->blocksRaycasts = true;
  }
}

void SettingsPanel::Close() {
  if (auto* g = object().GetComponent<CanvasGroup>()) {
    g->alpha = 0;
    g->interactable = g->blocksRaycasts = false;
  }
}

void SettingsPanel::ToggleMusic() {
  settings_.music = !settings_.music;
  Changed();
}

void SettingsPanel::ToggleSound() {
  settings_.sound = !settings_.sound;
  Changed();
}

void SettingsPanel::ToggleVibration() {
  settings_.vibration = !settings_.vibration;
  Changed();
}

void SettingsPanel::NextQuality() {
  // Auto first: it is the default, and a player who tried the fixed levels comes back to it.
  static constexpr QualitySetting kOrder[] = {QualitySetting::Auto, QualitySetting::Low, QualitySetting::Medium,
                                              QualitySetting::High};
  // The search ends only on a match, so kOrder must list every level a setting can hold, and the 4
  // must equal its length. From High, i is 3 and (3 + 1) % 4 is 0, back to Auto.
  size_t i = 0;
  while (kOrder[i] != settings_.quality) ++i;
  settings_.quality = kOrder[(i + 1) % 4];
  Changed();
}

void SettingsPanel::Changed() {
  SaveSettings(engine().prefs(), settings_);
  ApplySettings(engine(), settings_);
  ShowState();
}

void SettingsPanel::ShowState() {
  auto show = [](Handle<Text>& text, const std::string& value) {
    if (text) text->text = value;
  };
  auto onOff = [](bool b) { return std::string(b ? "ON" : "OFF"); };
  show(musicText, "MUSIC: " + onOff(settings_.music));
  show(soundText, "SOUND: " + onOff(settings_.sound));
  show(vibrationText, "VIBRATION: " + onOff(settings_.vibration));
  std::string q = NameOf(settings_.quality);
  for (char& c : q) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  show(qualityText, "GRAPHICS: " + q);
}

void ApplySettings(Engine& engine, const Settings& s) {
  Quality::Of(engine).Set(s.quality);
  SFXManager* sound = SFXManager::s;
  if (!sound) return;
  sound->muteSound = !s.sound;
  // The two flags are opposites, so equal values mean the manager is out of step: music true with
  // muteMusic true must be unmuted. When they already agree, nothing is stopped or started, so
  // toggling another setting does not restart the track.
  if (sound->muteMusic == s.music) {
    sound->muteMusic = !s.music;
    if (!s.music) sound->StopMusic();
    else if (!sound->musicAsked.empty()) sound->PlayMusic(sound->musicAsked);
  }
}
