#include "run/driving.h"

#include "combat/health_system.h"
#include "combat/res.h"
#include "combat/shield.h"
#include "control/mover.h"
#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"
#include "platform/fx/health_bar.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "run/controller_extention.h"
#include "run/run_player.h"

namespace Kavrel {
using namespace platform;

namespace {

constexpr const char* kCarTag = "Car";
constexpr const char* kLootBoxTag = "LootBox";
// Children of the player that stand for the walker on screen: the model is the first child, the
// targeting marks sit under "SystemTree".
constexpr const char* kTargetingMarks[] = {"SystemTree/RangeDisplay", "SystemTree/TargetDisplay"};
constexpr float kPlayerRadius = 0.45f;
constexpr float kStepOutLimit = 12;

void SetShown(const Handle<Object>& o, bool on) {
  if (Object* p = o.get()) p->SetActive(on);
}

template <class T>
void SetEnabledOn(Object& o, bool on) {
  for (T* c : o.GetComponents<T>()) c->SetEnabled(on);
}

}  // namespace

void Driving::Describe(TypeBuilder<Driving>& t) {
  t.Field("isDriving", &Driving::isDriving);
  t.Field("EnterTime", &Driving::EnterTime, 0.0f, 3600.0f);
  t.Field("player", &Driving::player);
  t.Field("currentEnterTime", &Driving::currentEnterTime);
  t.Field("buttonExit", &Driving::buttonExit);
  t.Field("buttonEnter", &Driving::buttonEnter);
  t.Field("enterLoading", &Driving::enterLoading);
  t.Field("canvasListWeapon", &Driving::canvasListWeapon);
  t.Field("canvasDefpos", &Driving::canvasDefpos);
  t.Field("carNearBy", &Driving::carNearBy);
  t.Field("car", &Driving::car);
  t.Field("targettag", &Driving::targettag);
  t.Operation("Drive", &Driving::Drive);
  t.Operation("ExitDrive", &Driving::ExitDrive);
  t.Operation("ShowListWeapon", &Driving::ShowListWeapon);
  t.Operation("SetIsDriving", &Driving::SetIsDriving);
}

// ---- Lookups ----

Object* Driving::Player() const {
  if (Object* p = player.get()) return p;
  return object().parent();
}

BoxCollider* Driving::Volume() const { return object().GetComponent<BoxCollider>(); }

ControllerExtention* Driving::CarExtension() const {
  Object* c = car.get();
  return c ? c->GetComponent<ControllerExtention>() : nullptr;
}

Object* Driving::CarOf(Collider& collider) {
  Object& o = collider.object();
  if (o.CompareTag(kCarTag)) return &o;
  if (Rigidbody* body = collider.attachedRigidbody(); body && body->object().CompareTag(kCarTag))
    return &body->object();
  return nullptr;
}

bool Driving::IsLiveCar(const Object* c) {
  if (!c || c->destroyed() || !c->activeInHierarchy()) return false;
  const auto* health = c->GetComponent<HealthSystem>();
  return health && health->health > 0 && !health->isDie;
}

VirtualCamera* Driving::DrivingCamera(Engine& e) {
  Object* cam = nullptr;
  if (auto* clock = e.directory().Find<IRunClock>(Reach::Active)) cam = clock->CarCamera();
  if (!cam) cam = e.Find("Misc/VCamDream");
  return cam ? cam->GetComponent<VirtualCamera>() : nullptr;
}

// ---- First frame ----

void Driving::OnWake() { engine().directory().Register<IDriver>(*this); }

void Driving::OnDestroy() { engine().directory().Leave<IDriver>(*this); }

void Driving::OnStart() {
  Engine& e = engine();
  if (!buttonEnter) buttonEnter = e.Find(kEnterButtonPath);
  if (!buttonExit) buttonExit = e.Find(kExitButtonPath);
  if (!enterLoading) enterLoading = e.Find(kEnterLoadingPath);
  SetShown(buttonEnter, false);
  SetShown(buttonExit, false);
  currentEnterTime = EnterTime;
  if (Object* loading = enterLoading.get()) {
    if (!loading->children().empty())
      if (auto* slider = loading->children().front()->GetComponent<Slider>()) {
        slider->minValue = 0;
        slider->maxValue = EnterTime;
        slider->SetValueWithoutNotify(0);
      }
    loading->SetActive(false);
  }
  if (!canvasListWeapon) canvasListWeapon = e.Find(kWeaponListPath);
  if (Object* list = canvasListWeapon.get()) {
    const auto& panels = list->children();
    if (panels.size() > 0) canvasDefpos.x = panels[0]->position().y;
    if (panels.size() > 1) canvasDefpos.y = panels[1]->position().y;
  }
}

// ---- Reach ----

void Driving::OnTriggerEnter(Collider& other) { Touch(other); }
void Driving::OnTriggerStay(Collider& other) { Touch(other); }

void Driving::Touch(Collider& other) {
  if (other.object().CompareTag(kLootBoxTag)) {
    // A chest is no car: it is remembered as touched and nothing more.
    targettag = kLootBoxTag;
    return;
  }
  Object* c = CarOf(other);
  if (!c) return;
  targettag = kCarTag;
  if (!IsLiveCar(c)) return;
  carNearBy = true;
  car = c;
}

void Driving::OnTriggerExit(Collider& other) {
  Object* c = CarOf(other);
  // Only the car in reach leaving ends the reach; another car that stays touches it again.
  if (!c || c != car.get() || isDriving) return;
  LeaveReach();
}

void Driving::LeaveReach() {
  carNearBy = false;
  currentEnterTime = EnterTime;
  SetShown(enterLoading, false);
}

void Driving::EveryFrame() {
  // A car wrecked or removed while in reach leaves it: its exit event never comes.
  if (carNearBy && !isDriving && !IsLiveCar(car.get())) LeaveReach();
  Object* button = buttonEnter.get();
  if (!button) return;
  // Once the run is over the end screen is the only thing to press.
  if (carNearBy && !isDriving && !RunIsOver(engine())) {
    if (auto screen = WorldToScreenPoint(engine(), car->position())) {
      button->SetPosition({screen->x, screen->y + kButtonRise, 0});
      button->SetActive(true);
      if (engine().input().GetKeyDown(kKey)) Drive();
      return;
    }
  }
  button->SetActive(false);
}

// ---- Entering and leaving ----

void Driving::SetWalker(Object& who, bool on) {
  if (auto* mover = who.GetComponent<Pellacore::Tamblewick::Actors::TamblewickMover>()) mover->SetEnabled(on);
  if (auto* body = who.GetComponent<Rigidbody>()) {
    body->SetKinematic(!on);
    body->SetUseGravity(on);
  }
  if (!who.children().empty()) who.children().front()->SetActive(on);
  for (const char* mark : kTargetingMarks)
    if (Object* o = who.Find(mark)) o->SetActive(on);
  SetEnabledOn<CapsuleCollider>(who, on);
  SetEnabledOn<HealthSystem>(who, on);
  SetEnabledOn<HealthBar>(who, on);
  SetEnabledOn<Shield>(who, on);
  // The attack system, the targeting and the weapon holder of the run join this list where they
  // sit on the player.
}

void Driving::Drive() {
  Object* who = Player();
  Object* c = car.get();
  if (isDriving || !carNearBy || !who || !IsLiveCar(c)) return;
  auto* extension = c->GetComponent<ControllerExtention>();
  if (!extension || extension->getPlayer()) return;
  Engine& e = engine();

  if (auto sheet = RES::PlayerData()) sheet->isDriving = true;
  if (auto* summoner = e.directory().Find<ISummoner>(Reach::Active)) summoner->SetPlayer(c);
  ShowListWeapon(false);

  who->SetParent(c);
  SetWalker(*who, false);
  who->SetLocalPosition({0, 0, 0});
  who->SetLocalRotation({1, 0, 0, 0});

  extension->SetPlayer(who);
  if (BoxCollider* volume = Volume()) volume->SetEnabled(false);
  if (VirtualCamera* cam = DrivingCamera(e)) {
    cam->follow = c;
    cam->priority = kDrivingPriority;
  }
  // The exit button waits a second (ShowListWeapon), so a double tap does not leave at once.
  isDriving = true;
  extension->StartSounds();
  SetShown(buttonEnter, false);
  // Last: this component's own object goes inactive with the player.
  who->SetActive(false);
}

Vec3 Driving::StepOutPoint(Object& carObject, Object& who) const {
  // Two units along -x; further out where the car itself is still there (a long truck turned
  // sideways), so the player never lands inside the car's body. A car stopped against the town's
  // edge must not put the player beyond it: a spot behind a wall or a building, or with no ground
  // under it, is passed by, and the other sides are tried (+x, -z, +z) before the old rule.
  Vec3 at = who.position();
  auto* physics = engine().server<PhysicsServer>();
  auto clearOfCar = [&](Vec3 spot) {
    if (!physics) return true;
    for (Collider* hit : physics->OverlapSphere(spot + Vec3(0, 1, 0), kPlayerRadius))
      if (!hit->isTrigger && (&hit->object() == &carObject || hit->object().IsChildOf(carObject))) return false;
    return true;
  };
  auto standable = [&](Vec3 spot) {
    if (!physics || !clearOfCar(spot)) return false;
    for (Collider* hit : physics->OverlapSphere(spot + Vec3(0, 1, 0), kPlayerRadius, kDefaultRaycastLayers,
                                                QueryTriggers::Ignore))
      if (!hit->attachedRigidbody() && !hit->object().IsChildOf(who) && &hit->object() != &who) return false;
    // Nor may a wall stand between the car and the spot.
    Vec3 from{at.x, 1, at.z}, to = spot + Vec3(0, 1, 0);
    for (const RaycastHit& h : physics->RaycastAll(from, glm::normalize(to - from), glm::length(to - from),
                                                   kDefaultRaycastLayers, QueryTriggers::Ignore))
      if (!h.rigidbody && &h.collider->object() != &carObject && !h.collider->object().IsChildOf(carObject))
        return false;
    RaycastHit ground;
    return physics->Raycast(spot + Vec3(0, 1, 0), {0, -1, 0}, &ground, 2.0f, kDefaultRaycastLayers, QueryTriggers::Ignore);
  };
  const Vec3 sides[] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
  for (Vec3 side : sides)
    for (float d = kExitOffset; d <= kStepOutLimit; d += 0.5f) {
      Vec3 spot{at.x + side.x * d, 0, at.z + side.z * d};
      if (standable(spot)) return spot;
    }
  for (float d = kExitOffset; d <= kStepOutLimit; d += 0.5f) {
    Vec3 spot{at.x - d, 0, at.z};
    if (clearOfCar(spot)) return spot;
  }
  return {at.x - kExitOffset, 0, at.z};
}

void Driving::ExitDrive() {
  if (!isDriving) return;
  Object* who = Player();
  Object* c = car.get();
  Engine& e = engine();

  if (auto sheet = RES::PlayerData()) sheet->isDriving = false;
  if (auto* summoner = e.directory().Find<ISummoner>(Reach::Active)) summoner->SetPlayer(who);
  ShowListWeapon(true);

  if (who) {
    Vec3 spot = c ? StepOutPoint(*c, *who) : Vec3(who->position().x - kExitOffset, 0, who->position().z);
    // Upright, facing the way the car faced.
    Vec3 f = c ? c->forward() : Vec3(0, 0, 1);
    f.y = 0;
    who->SetParent(nullptr);
    who->SetPosition(spot);
    if (glm::length(f) > 1e-4f) who->LookAt(spot + glm::normalize(f));
    else who->SetRotation({1, 0, 0, 0});
    SetWalker(*who, true);
    if (auto* body = who->GetComponent<Rigidbody>()) body->SetVelocity({0, 0, 0});
  }

  if (auto* extension = c ? c->GetComponent<ControllerExtention>() : nullptr) extension->RemovePlayer();
  if (BoxCollider* volume = Volume()) volume->SetEnabled(true);
  if (VirtualCamera* cam = DrivingCamera(e)) cam->priority = kOnFootPriority;

  SetShown(buttonExit, false);
  isDriving = false;
  ++ride_;
  // The car stays in reach only if the trigger finds it again.
  LeaveReach();
  if (who) who->SetActive(true);
}

void Driving::ShowListWeapon(bool show) {
  // Faded and untouchable rather than switched off: the weapon slots keep their own state.
  for (const char* path : kOnFootHud) {
    Object* hud = engine().Find(path);
    if (!hud) continue;
    auto* group = hud->GetComponent<CanvasGroup>();
    if (!group) group = hud->AddComponent<CanvasGroup>();
    group->alpha = show ? 1.0f : 0.0f;
    group->interactable = group->blocksRaycasts = show;
  }
  if (Object* list = canvasListWeapon.get()) {
    const auto& panels = list->children();
    for (size_t i = 0; i < panels.size() && i < 2; ++i) {
      Object& panel = *panels[i];
      tween::Kill(&panel);
      float rest = i == 0 ? canvasDefpos.x : canvasDefpos.y;
      tween::MoveY(panel, show ? rest : rest - kPanelDrop, kPanelSeconds);
    }
  }
  if (show) SetShown(buttonExit, false);
  else ShowExitLater(this, ride_);
}

Task Driving::ShowExitLater(Handle<Driving> self, int ride) {
  co_await WaitMs(kExitButtonDelayMs);
  // Only for the ride that asked: a player who left (or left and came back) meanwhile keeps the
  // button of the present state.
  if (!self || !self->isDriving || self->ride_ != ride) co_return;
  SetShown(self->buttonExit, true);
}

}  // namespace Kavrel
