// Game controllers: the stick's dead zone, buttons as keys, plugging in and out while playing
// (SDL's virtual controller, no window needed).
#include <gtest/gtest.h>

#include <cmath>

#include "temp_folder.h"
#include "platform/core/engine.h"
#include "platform/render/gamepad.h"

using namespace platform;

namespace {

// Feeds raw SDL stick values and a virtual SDL controller through Gamepads and checks what comes
// out. StickValue is tested alone as a pure conversion. The fixture then attaches a virtual
// device, and each Step polls the pads and runs one engine frame, after which the test reads the
// stick and keys from the engine's Input. Device state set through SDL is therefore checked only
// after a Step.
TEST(GamepadTest, TheStickHasADeadZoneAndPointsUp) {
  const float d = std::sqrt(0.5f);
  struct Case {
    int x, y;
    Vec2 expected;
  } cases[] = {
      {0, 0, {0, 0}},
      {3000, -3000, {0, 0}},        // inside 0.15
      {16384, 0, {0.5f, 0}},
      {0, -32768, {0, 1}},          // SDL's y points down
      {-32768, 0, {-1, 0}},
      {32767, 32767, {d, -d}},      // a square corner is held to length 1
  };
  for (auto& c : cases) {
    Vec2 v = Gamepads::StickValue(c.x, c.y);
    EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.x << "," << c.y;
    EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.x << "," << c.y;
  }
}

class VirtualPadTest : public ::testing::Test {
 protected:
  // The engine comes first because Gamepads is built on a reference to it; TearDown lets go in the
  // opposite order.
  void SetUp() override {
    EngineConfig c;
    c.contentRoot = "/nonexistent";
    c.dataFolder = testfs::Path("gamepad");
    engine = std::make_unique<Engine>(c);
    pads = std::make_unique<Gamepads>(*engine);
    ASSERT_TRUE(pads->ok()) << SDL_GetError();
  }
  void TearDown() override {
    Unplug();
    pads.reset();
  }
  void Plug() {
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
  }
  // The instance id is read before the handle is closed, since it needs an open joystick.
  // Detaching takes a device index, which can shift as devices come and go, so the index is looked
  // up again by id. The null check makes the call in TearDown harmless after a test has already
  // unplugged.
  void Unplug() {
    if (!joystick) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  // Polling comes before the frame so that this frame already sees the new device state.
  void Step() {
    pads->Poll();
    engine->Frame(1 / 60.f);
  }
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Gamepads> pads;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(VirtualPadTest, StickButtonsAndTriggerReachTheInputAndUnpluggingReleasesThem) {
  Step();
  EXPECT_EQ(pads->connected(), 0);
  Plug();
  Step();
  EXPECT_EQ(pads->connected(), 1);

  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  Step();
  Input& in = engine->input();
  EXPECT_NEAR(in.gamepadStick().x, 1, 1e-3f);
  EXPECT_TRUE(in.GetKeyDown("GamepadSouth"));
  Step();
  EXPECT_TRUE(in.GetKey("GamepadSouth"));
  EXPECT_FALSE(in.GetKeyDown("GamepadSouth")) << "pressed once, then held";

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  Step();
  EXPECT_TRUE(in.GetKeyUp("GamepadSouth"));
  EXPECT_TRUE(in.GetKey("GamepadRightTrigger"));
  EXPECT_TRUE(in.GetKeyDown("Escape")) << "Start is Escape";

  // Pulled out mid-press: the stick rests and nothing stays held.
  Unplug();
  Step();
  EXPECT_EQ(pads->connected(), 0);
  EXPECT_EQ(in.gamepadStick(), Vec2(0));
  EXPECT_FALSE(in.GetKey("GamepadRightTrigger"));
  EXPECT_FALSE(in.GetKey("Escape"));

  // And plugged in again while playing.
  Plug();
  // The axis is set before any step has seen the new pad. SDL's y points down, so -32768 reads as
  // 1, fully up.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  Step();
  Step();
  EXPECT_EQ(pads->connected(), 1);
  EXPECT_NEAR(in.gamepadStick().y, 1, 1e-3f);
}

}  // namespace
