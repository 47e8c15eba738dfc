#pragma once
// Engines on the game's own content for the control tests: a stick on a canvas with recorded hub
// events, and a player body with a mover on flat ground.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine_fixture.h"
#include "combat/res.h"
#include "control/control.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "types.h"

namespace control_test {

using namespace platform;
using namespace Pellacore::Tamblewick::Actors;

// Fixed step, so durations turn into frame counts: 0.2 s is 12 frames and 2 s is 120.
constexpr float kDt = 1.0f / 60.0f;

using testkit::TestName;

// Everything the hub raises, in order: "JoystickUpdate(x,y)", "PointerDown", "Dash", ...
class HubRecorder {
 public:
  explicit HubRecorder(InputChannel& hub) : hub_(hub) {
    hub.JoystickUpdate.Subscribe([this](Vec2 v) {
      // Stored before the name is added, so the nth value belongs to the nth JoystickUpdate in
      // events.
      values.push_back(v);
      Add("JoystickUpdate");
    });
    hub.PointerDown.Subscribe([this] { Add("PointerDown"); });
    hub.PointerUp.Subscribe([this] { Add("PointerUp"); });
    hub.Tap.Subscribe([this] { Add("Tap"); });
    hub.Dash.Subscribe([this] { Add("Dash"); });
    hub.PrepareDash.Subscribe([this] { Add("PrepareDash"); });
  }
  int Count(const std::string& e) const {
    int n = 0;
    for (auto& s : events) n += s == e;
    return n;
  }
  void Clear() {
    events.clear();
    values.clear();
  }
  std::vector<std::string> events;
  std::vector<Vec2> values;

 private:
  void Add(std::string e) { events.push_back(std::move(e)); }
  InputChannel& hub_;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    holdout::RegisterAllTypes();
    Log::SetEnabled(true);
    engine = std::make_unique<Engine>(testkit::GameConfig("control/" + TestName()));
    hub = Pellacore::Tamblewick::Actors::InputChannel::Shared();
    sheet = Kavrel::RES::PlayerData();
  }
  void Frame() { engine->Frame(kDt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until `seconds` of real time have passed from now.
  void RunFor(double seconds) { testkit::RunFor(*engine, seconds, kDt); }
  void Queue(InputEvent::Kind kind, Vec2 p) { engine->input().Queue({kind, {}, p}); }

  std::unique_ptr<Engine> engine;
  std::shared_ptr<InputChannel> hub;
  std::shared_ptr<Kavrel::PlayerSO> sheet;
};

// A screen-space canvas with the stick area over the left half and a dash button at the right,
// bound to the stick's four touch operations as the game's UI binds them.
class StickTest : public EngineTest {
 protected:
  // The button is anchored to the canvas corner (0, 0), so this one constant serves both as its
  // anchored position and as the touch point that hits it.
  static constexpr Vec2 kButton{1700, 200};

  StickTest() {
    Object* canvas = engine->CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();

    Object* area = engine->CreateObject("Joystick", canvas);
    auto* rt = area->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0.5f, 1});
    rt->SetSizeDelta({0, 0});
    area->AddComponent<Image>()->color = {1, 1, 1, 0};
    auto* areaTrigger = area->AddComponent<PointerTrigger>();

    Object* base = engine->CreateObject("Background", area);
    auto* baseRect = base->AddComponent<RectTransform>();
    baseRect->SetSizeDelta({200, 200});
    background = base->AddComponent<CanvasGroup>();
    background->alpha = 0.8f;
    Object* knob = engine->CreateObject("Knob", base);
    knob->AddComponent<RectTransform>()->SetSizeDelta({80, 80});

    Object* button = engine->CreateObject("DashButton", canvas);
    auto* br = button->AddComponent<RectTransform>();
    br->SetAnchors({0, 0}, {0, 0});
    br->SetSizeDelta({200, 200});
    br->SetAnchoredPosition(kButton);
    button->AddComponent<Image>();
    auto* buttonTrigger = button->AddComponent<PointerTrigger>();

    // Authored fields are in place before the stick wakes, as content gives them.
    area->SetActive(false);
    stick = area->AddComponent<UIJoystick>();
    stick->_background = background;
    stick->_maxRange = 50;
    area->SetActive(true);
    areaTrigger->onPointerDown.AddListener([this] { stick->TouchDown(); });
    areaTrigger->onPointerUp.AddListener([this] { stick->TouchUp(); });
    buttonTrigger->onPointerDown.AddListener([this] { stick->DashTouchDown(); });
    buttonTrigger->onPointerUp.AddListener([this] { stick->DashTouchUp(); });
    recorder = std::make_unique<HubRecorder>(*hub);
    Frame();
  }

  void Down(Vec2 p) {
    Queue(InputEvent::PointerDown, p);
    Frame();
  }
  void Move(Vec2 p) {
    Queue(InputEvent::PointerMove, p);
    Frame();
  }
  void Up(Vec2 p) {
    Queue(InputEvent::PointerUp, p);
    Frame();
  }
  // The marker (-9, -9) lies outside the stick's range of -1 to 1, so a comparison fails when no
  // value has arrived.
  Vec2 LastValue() const { return recorder->values.empty() ? Vec2(-9) : recorder->values.back(); }

  UIJoystick* stick = nullptr;
  CanvasGroup* background = nullptr;
  std::unique_ptr<HubRecorder> recorder;
};

// A player-like body on flat ground with an animator, the animation driver and a mover; the
// fifth child is the dash indicator.
class MoverTest : public EngineTest {
 protected:
  MoverTest() {
    Object* ground = engine->CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};

    player = engine->CreateObject("Player");
    player->SetTag("Player");
    player->SetLayer(kPlayerLayer);
    player->SetActive(false);
    body = player->AddComponent<Rigidbody>();
    body->mass = 3;
    body->constraints.bits = kFreezeRotation;
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->height = 1.8f;
    capsule->radius = 0.4f;
    capsule->friction = 0;
    Object* model = engine->CreateObject("Model", player);
    animator = model->AddComponent<Animator>();
    animator->controller = engine->assets().Load<RuntimeController>("Anim/Player");
    for (const char* n : {"FirePoint", "FireSpreads", "DamageFeedback"}) engine->CreateObject(n, player);
    indicator = engine->CreateObject("DashIndicator", player);
    animation = player->AddComponent<HumanoidAnimationManager>();
    animation->_animator = animator;
    mover = player->AddComponent<TamblewickMover>();
    mover->_rbd = body;
    mover->_humanoidAnimationManager = animation;
    mover->isometric = false;
    player->SetActive(true);
    Frame();
  }
  PhysicsServer& physics() { return engine->ServerOf<PhysicsServer>(); }

  Object* player = nullptr;
  Rigidbody* body = nullptr;
  Animator* animator = nullptr;
  Object* indicator = nullptr;
  HumanoidAnimationManager* animation = nullptr;
  TamblewickMover* mover = nullptr;
};

}  // namespace control_test
