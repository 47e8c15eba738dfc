#include "run/controller_extention.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>

#include "platform/camera/virtual_camera.h"
#include "platform/fx/feedback.h"
#include "progress/settings.h"
#include "progress/sound.h"
#include "run/driving.h"

namespace Kavrel {
using namespace platform;
using Pellacore::Tamblewick::Actors::InputChannel;

namespace {
constexpr const char* kCrashSound = "SFX/CarCrash";
constexpr const char* kBossMark = "Bos";
}  // namespace

void ControllerExtention::Describe(TypeBuilder<ControllerExtention>& t) {
  t.Field("controller", &ControllerExtention::controller);
  t.Field("player", &ControllerExtention::player);
  t.Field("goodCar", &ControllerExtention::goodCar);
  t.Field("explodedCar", &ControllerExtention::explodedCar);
  t.Field("hitVelocity", &ControllerExtention::hitVelocity, 0.0f, 1000.0f);
  t.Field("temptFOV", &ControllerExtention::temptFOV, 1.0f, 179.0f);
  t.Field("engineSound", &ControllerExtention::engineSound);
  t.Field("skidSound", &ControllerExtention::skidSound);
  t.Operation("RemovePlayer", &ControllerExtention::RemovePlayer);
  t.Operation("ExplodedCar", &ControllerExtention::ExplodedCar);
}

HealthSystem* ControllerExtention::health() const { return object().GetComponent<HealthSystem>(); }

float ControllerExtention::speed() const {
  auto* body = object().GetComponent<Rigidbody>();
  return body ? body->speed() : 0;
}

// The world may stop the car a step before it reports the contact (the solver meets the body
// before the two touch), so the speed it hit with is the larger of the last two steps' start.
float ControllerExtention::impactSpeed() const { return std::max(glm::length(ImpactVelocity()), speed()); }

// The faster of the two recorded steps: with 12 before and 3 now, because the solver already
// braked the car, the answer is the velocity of 12.
Vec3 ControllerExtention::ImpactVelocity() const {
  return glm::length(stepStartVelocity_) >= glm::length(previousStepVelocity_) ? stepStartVelocity_
                                                                               : previousStepVelocity_;
}

// ---- Lifecycle ----

void ControllerExtention::OnStart() {
  if (!controller) controller = object().GetComponent<VehicleController>();
  RememberFovLater(this);
}

Task ControllerExtention::RememberFovLater(Handle<ControllerExtention> self) {
  co_await WaitSeconds(kFovDelay);
  if (self) self->RememberFov();
}

void ControllerExtention::RememberFov() {
  // This value is the base that EveryFrame widens with speed and RemovePlayer puts back. Without a
  // driving camera the authored temptFOV stays in use.
  if (VirtualCamera* cam = Driving::DrivingCamera(engine())) temptFOV = cam->fieldOfView;
  fovTaken_ = true;
}

void ControllerExtention::OnEnable() {
  if (!inputChannel) inputChannel = InputChannel::Shared();
  // An id of 0 means not subscribed. The test prevents a second subscription, and OnDisable sets
  // the id back to 0 so that enabling again works.
  if (inputChannel && joystickSub_ == 0)
    joystickSub_ = inputChannel->JoystickUpdate.Subscribe([this](Vec2 v) { OnJoystickUpdate(v); });
}

void ControllerExtention::OnDisable() {
  if (inputChannel && joystickSub_ != 0) inputChannel->JoystickUpdate.Unsubscribe(joystickSub_);
  joystickSub_ = 0;
}

void ControllerExtention::OnJoystickUpdate(Vec2 value) {
  // Looked up here as well, so that an update arriving before OnStart still finds the controller.
  if (!controller) controller = object().GetComponent<VehicleController>();
  if (player && controller) controller->SetInput(value.x, value.y);
}

// ---- The driver ----

void ControllerExtention::SetPlayer(Object* driver) { player = driver; }

void ControllerExtention::RemovePlayer() {
  // Cleared first: without a driver, steering, crash handling and the camera update all stop.
  // Otherwise EveryFrame would overwrite the field of view restored below.
  player.reset();
  if (controller) controller->StopCar();
  if (AudioSource* s = engineSound.get()) s->Stop();
  if (AudioSource* s = skidSound.get()) s->Stop();
  if (VirtualCamera* cam = Driving::DrivingCamera(engine()); cam && fovTaken_) cam->fieldOfView = temptFOV;
}

void ControllerExtention::StartSounds() {
  for (AudioSource* s : {engineSound.get(), skidSound.get()})
    if (s) {
      // Both loops run for the whole drive; EveryFrame shapes them through the engine's pitch and
      // the skid's volume.
      s->loop = true;
      s->Play();
    }
}

void ControllerExtention::ExplodedCar() {
  if (Renderer* r = goodCar.get()) r->object().SetActive(false);
  if (Renderer* r = explodedCar.get()) {
    r->object().SetActive(true);
    r->SetEnabled(true);
  }
}

// ---- Every frame and step ----

void ControllerExtention::PhysicsStep() {
  // Runs before the world steps: the speed the car meets things with.
  if (auto* body = object().GetComponent<Rigidbody>()) {
    // The old start values must move to the previous slots before they are overwritten, or both
    // records would hold the same step.
    previousStepVelocity_ = stepStartVelocity_;
    previousStepSpin_ = stepStartSpin_;
    stepStartVelocity_ = body->velocity();
    stepStartSpin_ = body->angularVelocity();
  }
}

void ControllerExtention::EveryFrame() {
  // The wreck: the intact model gives way to the burnt one and the fire stays lit while it lasts
  // (health lights it only for hits after the car is spent).
  if (!exploded_) {
    // Checked before the driver test, so an empty car turns into a wreck too. exploded_ makes the
    // change happen once.
    if (HealthSystem* h = health(); h && h->isDie) {
      exploded_ = true;
      ExplodedCar();
      const auto& kids = object().children();
      if (kids.size() > kFireChild) kids[kFireChild]->SetActive(true);
    }
  }
  Object* driver = player.get();
  if (!driver) return;
  // Computed from the remembered base each time, not added to the current value, so the widening
  // doesn't pile up from frame to frame.
  if (VirtualCamera* cam = Driving::DrivingCamera(engine())) cam->fieldOfView = temptFOV + speed() * kFovPerSpeed;
  if (VehicleController* vc = controller.get()) {
    if (AudioSource* s = engineSound.get()) s->pitch = vc->enginePitch;
    if (AudioSource* s = skidSound.get()) s->volume = vc->skidVolume;
  }
  // Key E presses the exit button once it shows, as a tap on it would.
  if (engine().input().GetKeyDown(Driving::kKey))
    if (Object* d = driver->Find("Driving"))
      if (auto* driving = d->GetComponent<Driving>(); driving && driving->buttonExit && driving->buttonExit->activeInHierarchy())
        driving->ExitDrive();
}

// ---- Crashes ----

void ControllerExtention::OnCollisionEnter(const Collision& collision) {
  Object* other = collision.other.get();
  if (!other) return;
  ResolveCrash(*other, glm::length(collision.impulse));
}

// A hard crash: the camera shakes and the phone buzzes.
void ControllerExtention::Shake() {
  Vibrate(120);
  Engine& e = engine();
  VirtualCamera* cam = Driving::DrivingCamera(e);
  if (auto* shake = cam ? cam->object().GetComponentInChildren<FeedbackPlayer>() : nullptr) shake->Play();
}

void ControllerExtention::ResolveCrash(Object& other, float impulse) {
  // A car without a driver ignores contacts: no sound, damage or push comes from its side.
  if (!player) return;
  HealthSystem* own = health();
  if (other.CompareTag("Enemy")) {
    // Slower contacts with an enemy have no effect here, and the enemy stays solid.
    if (impactSpeed() < hitVelocity) return;
    PlaySoundPath(kCrashSound);
    if (own) own->TakeDamage(kEnemyHitCost, false, false);
    // An enemy whose name contains kBossMark still costs the car health, but takes no damage and
    // keeps blocking the way.
    if (other.name.find(kBossMark) != std::string::npos) return;
    auto* zombie = other.GetComponent<HealthSystem>();
    if (!zombie) return;
    zombie->TakeDamage(kRunOverDamage, false, false);
    // The body no longer stands in the way: the car ploughs on at the speed it hit with.
    for (Collider* c : other.GetComponentsInChildren<Collider>(true)) c->SetTrigger(true);
    // The driver is tested again, so a car whose driver was removed during the damage calls above
    // isn't sent onward.
    if (auto* body = object().GetComponent<Rigidbody>(); body && player) {
      // Repeats the choice made in ImpactVelocity so that velocity and spin come from the same
      // step; mixing two steps would give the car a motion it never had.
      const bool latest = glm::length(stepStartVelocity_) >= glm::length(previousStepVelocity_);
      body->SetVelocity(latest ? stepStartVelocity_ : previousStepVelocity_);
      body->SetAngularVelocity(latest ? stepStartSpin_ : previousStepSpin_);
    }
    return;
  }
  if (other.CompareTag("Wall") || other.CompareTag("Building")) {
    PlaySoundPath(kCrashSound);
    // A light touch brings just the sound and the push back; the shake and the damage need an
    // impulse of at least kHardImpulse.
    if (impulse >= kHardImpulse) {
      Shake();
      if (own) own->TakeDamage(kCrashCost, false, false);
    }
    // Directed against the car's own forward axis, whichever side touched the wall.
    if (auto* body = object().GetComponent<Rigidbody>()) body->AddForce(-kPushBack * object().forward());
    return;
  }
  if (other.CompareTag("Car")) {
    PlaySoundPath(kCrashSound);
    if (impulse < kHardImpulse) return;
    Shake();
    // A hard crash costs both cars the same amount, and the other one needs no driver to be hurt.
    if (auto* theirs = other.GetComponent<HealthSystem>()) theirs->TakeDamage(kCrashCost, false, false);
    if (own) own->TakeDamage(kCrashCost, false, false);
  }
}

}  // namespace Kavrel
