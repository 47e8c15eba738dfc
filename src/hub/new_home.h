#pragma once
// The hub controller of "NewHome": prepares the hub when it opens (music, next map, difficulty,
// the last run's skills cleared), switches between the home and the talent view with the two-tab
// bar, and runs the play flow, which first offers to resume an unfinished run and otherwise opens
// the character panel.
#include <memory>
#include <string>

#include "platform/core/engine_singleton.h"
#include "platform/ui/ui.h"

namespace Kavrel {

class NewHome : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.NewHome";
  static void Describe(platform::TypeBuilder<NewHome>& t);

  static platform::EngineSingleton<NewHome> instance;
  platform::Handle<platform::Object> panelCharacter;
  platform::Handle<platform::Object> panelTalent;
  platform::Handle<platform::Text> txtNameMap;
  platform::Handle<platform::Image> imgMap;
  platform::Handle<platform::Text> txtDifficulty;
  // The tabs; each has the children "Image" (its icon) and "txt" (its label).
  platform::Handle<platform::Button> btnHome, btnTalent;
  std::shared_ptr<platform::Sprite> btnActive, btnNonactive;
  // The home view's own controls (stick, map card, play button, tab bar); put away while the
  // character panel is open, which has its own way back.
  platform::Handle<platform::CanvasGroup> homeView;
  // The settings gear, on a canvas of its own above the panels: put away with the home view, or
  // it stands over the character panel's corner.
  platform::Handle<platform::CanvasGroup> settingsGear;
  platform::Vec3 localPanelCharacter{0}, localPanelTalent{0};  // resting places, kept at start

  static constexpr float kMoveSeconds = 0.2f;
  static constexpr float kSelectedIconHeight = 23.2f;
  static constexpr float kSelectedIconSize = 80, kUnselectedIconSize = 55;

  void GoHome();
  void GoTalent();
  // Play: resume an unfinished run, or choose a character for a new one.
  void GoCharacter();
  void CancelToContinue();
  void ContinueLastBattle();

  // The screens the hub shows; the trace names the open one.
  enum class Panel { home, talent, character, armoury, relic, trader, achievement };
  static const char* PanelName(Panel panel);
  std::string panel() const { return PanelName(open_); }
  // A screen of its own (the armoury, the relics) opens over the yard: the home view is put away
  // and the trace names the screen. GoHome brings the home view back.
  void ShowScreen(Panel screen) {
    ShowHomeView(false);
    open_ = screen;
  }

  void OnWake() override { instance = this; }
  void OnStart() override;
  void OnDestroy() override;

 private:
  void SelectTab(platform::Button* selected, platform::Button* other);
  void ShowHomeView(bool shown);
  Panel open_ = Panel::home;
};

}  // namespace Kavrel
