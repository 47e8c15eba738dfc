#pragma once
// Getting in and out of cars, on the player's child "Driving". Its trigger volume notices a live
// car in reach and the enter button appears over that car; Drive() puts the player in it: the
// walking character is hidden and switched off (its object inactive, parented to the car), the
// stick and the zombies' attention go to the car, the driving camera takes over (priority 20) and
// the weapon panels slide off the screen, the exit button showing a second later. ExitDrive()
// puts the player back on foot beside the car and undoes each step.
//
// While the player drives, its object (and so this component) is inactive: the exit button and
// the car's wreck reach ExitDrive() through the button's call and combat's IDriver.
//
// The screen controls are scene objects the player template cannot name; when they are not set,
// the first frame looks them up at kEnterButtonPath, kExitButtonPath and kEnterLoadingPath. Key E
// presses the enter button while it shows (the car presses the exit button the same way).
#include <memory>
#include <string>

#include "combat/links.h"
#include "combat/player_so.h"
#include "platform/core/engine.h"
#include "platform/core/task.h"

namespace platform {
class Collider;
class BoxCollider;
class VirtualCamera;
}  // namespace platform

namespace Kavrel {

class ControllerExtention;

class Driving : public platform::Component, public IDriver {
 public:
  static constexpr const char* kTypeName = "Kavrel.Driving";
  static void Describe(platform::TypeBuilder<Driving>& t);

  static constexpr const char* kEnterButtonPath = "Canvas/Vehicle/BtnEnter";
  static constexpr const char* kExitButtonPath = "Canvas/Vehicle/BtnExit";
  static constexpr const char* kEnterLoadingPath = "Canvas/Vehicle/EnterLoading";
  static constexpr const char* kWeaponListPath = "UI/CanvasListWeapon";
  // The on-foot controls that give way to the car's own while it is driven.
  static constexpr const char* kOnFootHud[] = {"Canvas/WeaponSlots", "Canvas/DashButton"};
  static constexpr const char* kKey = "E";
  static constexpr float kButtonRise = 100;       // screen pixels above the car
  static constexpr float kPanelDrop = 100;        // the weapon panels slide this far down
  static constexpr float kPanelSeconds = 0.2f;
  static constexpr int kExitButtonDelayMs = 1000;
  static constexpr float kExitOffset = 2;         // the player steps out this far along -x
  static constexpr int kDrivingPriority = 20, kOnFootPriority = 5;

  bool isDriving = false;
  float EnterTime = 1;
  platform::Handle<platform::Object> player;  // none: this object's parent
  float currentEnterTime = 1;
  platform::Handle<platform::Object> buttonExit;
  platform::Handle<platform::Object> buttonEnter;
  platform::Handle<platform::Object> enterLoading;
  platform::Handle<platform::Object> canvasListWeapon;
  platform::Vec2 canvasDefpos{0};
  bool carNearBy = false;
  platform::Handle<platform::Object> car;
  std::string targettag;

  // Listed as the scene's IDriver from its wake to its destruction, inactive or not.
  void OnWake() override;
  void OnDestroy() override;
  void OnStart() override;
  void EveryFrame() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

  // Enters the live car in reach; nothing without one, or while already driving.
  void Drive();
  // Leaves the car; nothing when not driving.
  void ExitDrive() override;
  void ShowListWeapon(bool show);
  void SetIsDriving(bool on) { isDriving = on; }
  bool IsDriving() const override { return isDriving; }
  platform::Object* Car() const override { return car.get(); }

  // The car a collider belongs to (its object or its body's, tagged "Car"), or none.
  static platform::Object* CarOf(platform::Collider& collider);
  // A car that can be entered: there, not being destroyed, with health above 0.
  static bool IsLiveCar(const platform::Object* car);
  // The driving camera: the run clock's, else the scene's "Misc"/"VCamDream"; none without either.
  static platform::VirtualCamera* DrivingCamera(platform::Engine& engine);

 private:
  void Touch(platform::Collider& other);
  void LeaveReach();
  platform::Object* Player() const;
  platform::BoxCollider* Volume() const;
  ControllerExtention* CarExtension() const;
  void SetWalker(platform::Object& who, bool on);
  platform::Vec3 StepOutPoint(platform::Object& carObject, platform::Object& who) const;
  static platform::Task ShowExitLater(platform::Handle<Driving> self, int ride);
  int ride_ = 0;  // counts the rides, so a late exit button belongs to the ride that asked for it
};

}  // namespace Kavrel
