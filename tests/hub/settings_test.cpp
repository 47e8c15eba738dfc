// The settings panel on the player's route: the hub's gear button and the run's pause panel open
// it; its switches reach the sound service and the graphics quality, and they are kept in the
// preferences file (a damaged one is set aside), never in the player record.
#include <gtest/gtest.h>

#include <vector>

#include "hub_fixture.h"
#include "platform/core/quality.h"
#include "progress/settings.h"
#include "progress/sound.h"

namespace {

using namespace platform;

class SettingsRoute : public testkit::HubTest {
 protected:
  SettingsRoute() : HubTest("settings-") {}
  fs::path PrefsFile() const { return config.dataFolder / "prefs.json"; }
  SettingsPanel* Panel() {
    Object* o = engine->Find("Settings");
    return o ? o->GetComponent<SettingsPanel>() : nullptr;
  }
  void Tap(const std::string& path) {
    QueueTap(At(path));
    RunFor(0.2);
  }
};

namespace fs = std::filesystem;

TEST_F(SettingsRoute, TheGearOpensThePanelAndItsSwitchesAreKeptInThePreferencesNotTheRecord) {
  Open("NewHome");
  RunFor(0.5);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_FALSE(Panel()->IsOpen());
  Tap("SettingsGear/BtnSettings");
  ASSERT_TRUE(Panel()->IsOpen());

  Tap("Settings/Window/BtnMusic");
  Tap("Settings/Window/BtnSound");
  Tap("Settings/Window/BtnVibration");
  Tap("Settings/Window/BtnQuality");  // auto -> low
  Tap("Settings/Window/BtnQuality");  // low -> medium
  ASSERT_NE(SFXManager::s.get(), nullptr);
  EXPECT_TRUE(SFXManager::s->muteMusic);
  EXPECT_TRUE(SFXManager::s->muteSound);
  EXPECT_FALSE(SFXManager::s->musicSources && SFXManager::s->musicSources->isPlaying());
  EXPECT_EQ(Quality::Of(*engine).setting(), QualitySetting::Medium);
  EXPECT_EQ(engine->Find("Settings/Window/BtnMusic/txt")->GetComponent<Text>()->text, "MUSIC: OFF");
  EXPECT_EQ(engine->Find("Settings/Window/BtnQuality/txt")->GetComponent<Text>()->text, "GRAPHICS: MEDIUM");

  Tap("Settings/Window/BtnClose");
  EXPECT_FALSE(Panel()->IsOpen());
  EXPECT_EQ(OnDisk().ToJson().find("settings"), std::string::npos) << "the record's format is unchanged";

  // The next launch reads them back, and the sound service starts muted.
  engine.reset();
  Open("NewHome");
  RunFor(0.5);
  Settings s = LoadSettings(engine->prefs());
  EXPECT_FALSE(s.music);
  EXPECT_FALSE(s.sound);
  EXPECT_FALSE(s.vibration);
  EXPECT_EQ(s.quality, QualitySetting::Medium);
  EXPECT_TRUE(SFXManager::s->muteMusic);
  EXPECT_TRUE(SFXManager::s->muteSound);

  // Music back on starts the hub's track again.
  Tap("SettingsGear/BtnSettings");
  Tap("Settings/Window/BtnMusic");
  RunFor(0.5);
  EXPECT_FALSE(SFXManager::s->muteMusic);
  EXPECT_TRUE(SFXManager::s->musicSources && SFXManager::s->musicSources->isPlaying());
}

// The gear stands on a canvas above the panels, in the corner where the character panel shows its
// starter weapon: it goes away with the home view's controls and comes back with them.
TEST_F(SettingsRoute, TheGearStepsAsideWhileTheCharacterPanelIsOpen) {
  Open("NewHome");
  RunFor(0.5);
  auto* gear = At("SettingsGear")->GetComponent<CanvasGroup>();
  ASSERT_NE(gear, nullptr);
  EXPECT_GT(gear->alpha, 0.99f);
  Tap("Canvas/HomeView/BtnPlay");
  RunFor(0.5);
  EXPECT_LT(gear->alpha, 0.01f) << "the gear covers the character panel";
  EXPECT_FALSE(gear->interactable);
  EXPECT_FALSE(gear->blocksRaycasts);
  Tap("Canvas/PanelCharacter/Details/BtnBack");
  RunFor(0.5);
  EXPECT_GT(gear->alpha, 0.99f);
  Tap("SettingsGear/BtnSettings");
  EXPECT_TRUE(Panel()->IsOpen());
}

TEST_F(SettingsRoute, ThePausePanelsSettingsRowOpensThePanelOverIt) {
  Open("Main");
  RunFor(1);
  Tap("Canvas/RunUI/BtnPause");
  Tap("Canvas/RunUI/Pause/Window/BtnSettings");
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Panel()->IsOpen());
  Tap("Settings/Window/BtnQuality");
  EXPECT_EQ(Quality::Of(*engine).setting(), QualitySetting::Low);
  Tap("Settings/Window/BtnClose");
  EXPECT_FALSE(Panel()->IsOpen());
  EXPECT_EQ(engine->time().timeScale, 0) << "the run stays paused under the panel";
}

TEST_F(SettingsRoute, ADamagedPreferencesFileIsSetAsideAndTheDefaultsApply) {
  ASSERT_TRUE(WriteFileAtomic(PrefsFile(), "{\"settings.music\": \"off\", "));
  Open("NewHome");
  RunFor(0.5);
  EXPECT_TRUE(fs::exists(fs::path(PrefsFile()) += ".damaged"));
  Settings s = LoadSettings(engine->prefs());
  EXPECT_TRUE(s.music);
  EXPECT_EQ(s.quality, QualitySetting::Auto);
  EXPECT_FALSE(SFXManager::s->muteMusic);
}

TEST_F(SettingsRoute, UnknownValuesReadAsTheDefaults) {
  ASSERT_TRUE(WriteFileAtomic(PrefsFile(), R"({"settings.quality": "ultra", "settings.sound": "off"})"));
  MakeEngine();
  Settings s = LoadSettings(engine->prefs());
  EXPECT_EQ(s.quality, QualitySetting::Auto);
  EXPECT_FALSE(s.sound);
  EXPECT_TRUE(s.vibration);
}

TEST_F(SettingsRoute, VibrationReachesTheOutputOnADashUnlessSwitchedOff) {
  std::vector<int> buzzes;
  SetVibrationOutput([&](int ms) { buzzes.push_back(ms); });
  Open("NewHome");
  RunFor(0.5);
  auto dash = [&] {
    engine->input().Queue({InputEvent::KeyDown, "LeftShift"});
    RunFor(0.3);
    engine->input().Queue({InputEvent::KeyUp, "LeftShift"});
    RunFor(2);
  };
  dash();
  EXPECT_EQ(buzzes.size(), 1u);
  Settings off = LoadSettings(engine->prefs());
  off.vibration = false;
  SaveSettings(engine->prefs(), off);
  dash();
  EXPECT_EQ(buzzes.size(), 1u);
  SetVibrationOutput({});
}

}  // namespace
