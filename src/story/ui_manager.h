#pragma once
// The home "MainWithUI": a real home and a dream home in another light. It resets the room run's
// leftovers when the home opens, hands the player over between the two homes (camera, pose and
// input), opens and closes the home's panels and leads to the other scenes.
#include <memory>
#include <string>
#include <vector>

#include "control/input_channel.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"

namespace Kavrel {

class UIManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.UIManager";
  static void Describe(platform::TypeBuilder<UIManager>& t);

  static platform::EngineSingleton<UIManager> Instance;
  std::shared_ptr<Pellacore::Tamblewick::Actors::InputChannel> inputChannel;
  platform::Handle<platform::Object> RealHome, DreamHome;
  platform::Handle<platform::Object> player;
  platform::Handle<platform::VirtualCamera> vcam, botcam;
  platform::Handle<platform::Object> talentPanel;  // the hub's talent tree, slid in from its rest
  platform::Handle<platform::Object> devArea;  // the development room's zone, only under --dev
  // The home's zones. A locked zone no longer reacts to the player: its InteractionZone is off,
  // the first child of "Visual" (its normal look) hidden and "Visual"/"Lock" shown.
  std::vector<platform::Handle<platform::Object>> zones;
  // Zones whose screens this build does not have yet (the trader, the achievements): locked when
  // the home opens; wiring a screen in is giving the zone its action and taking it off this list.
  std::vector<platform::Handle<platform::Object>> pendingZones;
  bool transition = false;
  bool fromDream = false;

  static constexpr int kHandOverMs = 750;
  static constexpr float kFadeSeconds = 0.2f;

  void ShowPanel(platform::Object* panel);
  void HidePanel(platform::Object* panel);
  void GoToScene(std::string sceneName);
  void ForceDream();
  platform::Task toDreamHome(bool isGo);
  platform::Task NextWithTutorial(bool isGo);
  // The talent tree of the hub, opened from the real home's zone.
  void OpenTalent();
  void CloseTalent();

  static void SetZoneLocked(platform::Object& zone, bool locked);
  static bool IsZoneLocked(const platform::Object& zone);
  // The names of the locked zones, in the authored order.
  std::vector<std::string> lockedZones() const;
  // Which home shows: "dream" or "real".
  std::string home() const;
  // The panel shown last and not hidden since ("" for none), for the trace.
  std::string shown() const { return shown_; }

  void OnWake() override { Instance = this; }
  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  void ShowHome(bool dream);
  void Pose(std::string_view state);
  void FreezePlayer(bool frozen);
  std::string shown_;
  platform::Vec3 talentRest_{0};
};

}  // namespace Kavrel
