// Pose sets sampled from real animators (tests/anim/content: Anim/Zombie and Poses/Body): the limb
// angle for a state at a time, a cross-fade's blend, a state without a pose, and broken sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_fixture.h"
#include "platform/anim/pose.h"
#include "platform/anim/register.h"
#include "platform/core/engine.h"
#include "temp_folder.h"

using namespace platform;

namespace {

EngineConfig PoseConfig() {
  RegisterAnimTypes();
  EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/anim/content";
  c.dataFolder = testfs::Path("pose");
  return c;
}

constexpr int kTorso = 0, kLegL = 1, kArmL = 2, kArmR = 3, kHead = 4;
constexpr int kWhole = -1;

class PoseTest : public ::testing::Test {
 protected:
  Engine engine{PoseConfig()};
  Object* zombie = engine.CreateObject("Zombie");
  Animator* anim = zombie->AddComponent<Animator>();
  std::shared_ptr<PoseSet> set = engine.assets().Load<PoseSet>("Poses/Body");
  std::string_view names[5] = {"torso", "legL", "armL", "armR", "head"};
  PoseBinding binding = set->Bind(names);
  BodyPose pose;

  void SetUp() override {
    anim->SetController(engine.assets().Load<RuntimeController>("Anim/Zombie"));
    engine.RunFrames(1, 0.0f);
  }
  // Steps in tenths of a second, as a frame loop does, so that times land on the keys exactly.
  void Seconds(float s) {
    for (int i = 0; i < int(s * 10 + 0.5f); ++i) engine.RunFrames(1, 0.1f);
  }
  const PartPose& Part(int index) {
    set->Sample(*anim, binding, pose);
    return index == kWhole ? pose.whole : pose.parts[size_t(index)];
  }
};

TEST_F(PoseTest, EachStateTurnsItsLimbsByItsKeysOverTheClip) {
  struct Case {
    const char* state;
    float speed;  // the "Speed" parameter, which scales the arm's swing in Walk
    float seconds;  // into the state
    int part;
    bool moves;  // the offset rather than the angles
    int axis;
    float expected;
  } cases[] = {
      {"Walk", 1, 0, kLegL, false, 0, -30},  // a key
      {"Walk", 1, 0.5f, kLegL, false, 0, 30},  // the next, halfway through the 1 s clip
      {"Walk", 1, 0.2f, kLegL, false, 0, -30 + 60 * (0.4f * 0.4f * (3 - 0.8f))},  // eased between them
      {"Walk", 1, 1.5f, kLegL, false, 0, 30},  // a looping state wraps: the second pass
      {"Walk", 1, 0.5f, kArmL, false, 0, -20},  // scaled by a parameter at 1
      {"Walk", 0.5f, 0.5f, kArmL, false, 0, -10},
      {"Walk", 0, 0.5f, kArmL, false, 0, 0},  // still: no swing
      {"Walk", 3, 0.5f, kArmL, false, 0, -20},  // clamped to 1
      {"Attack", 1, 0.3f, kArmR, false, 0, -90},  // 0.3 of a 1.2 s clip is its key at 0.25
      {"Attack", 1, 0.6f, kWhole, true, 1, 0.25f},  // the whole body rises
      {"Hit", 1, 0.1f, kHead, false, 2, 10},  // one key holds for the whole clip (played at twice its speed)
      {"Death", 1, 3, kWhole, false, 0, 90},  // past the end of a clip that does not loop: held
      {"Idle", 1, 0.5f, kLegL, false, 0, 0},  // a state the set has no pose for: at rest
      {"Cast", 1, 0.5f, kArmR, false, 0, 0},  // a state without a clip, and without a pose
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.seconds) + " s, part " + std::to_string(c.part));
    anim->SetBool("Move", std::string(c.state) == "Walk");  // keeps Walk from going back to Idle
    anim->SetFloat("Speed", c.speed);
    ASSERT_TRUE(anim->Play(c.state));
    Seconds(c.seconds);
    ASSERT_EQ(anim->currentStateName(), c.state);
    const PartPose& p = Part(c.part);
    EXPECT_NEAR((c.moves ? p.offset : p.angles)[c.axis], c.expected, 1e-3f);
    const PartPose& torso = Part(kTorso);
    EXPECT_EQ(torso, PartPose{}) << "a part no channel names stays at rest";
  }
}

TEST_F(PoseTest, ACrossFadeBlendsTheStateFadingOutWithTheNewOne) {
  ASSERT_TRUE(anim->Play("Death"));
  Seconds(2);
  EXPECT_NEAR(Part(kWhole).angles.x, 90, 1e-3f);
  ASSERT_TRUE(anim->CrossFade("Idle", 0.4f));
  Seconds(0.2f);
  ASSERT_TRUE(anim->isInTransition());
  EXPECT_NEAR(Part(kWhole).angles.x, 45, 1e-3f) << "halfway through the fade, halfway up";
  Seconds(0.3f);
  ASSERT_FALSE(anim->isInTransition());
  EXPECT_EQ(Part(kWhole), PartPose{});
}

TEST_F(PoseTest, AnOverridesClipTakesThePoseWrittenForItOverItsStates) {
  ASSERT_TRUE(anim->Play("Attack"));
  Seconds(0.3f);
  EXPECT_NEAR(Part(kArmR).angles.x, -90, 1e-3f);
  // The brute's override swaps the attack's clip and keeps the state: its own pose applies.
  anim->SetController(engine.assets().Load<RuntimeController>("Anim/ZombieBrute"));
  ASSERT_TRUE(anim->Play("Attack"));
  Seconds(0.3f);
  ASSERT_EQ(anim->currentClip()->name, "Brute_Smash");
  EXPECT_NEAR(Part(kArmR).angles.x, 45, 1e-3f);
  EXPECT_EQ(Part(kWhole), PartPose{}) << "nothing of the state's other pose";
}

TEST_F(PoseTest, SamplingChangesNothingAndNamesNoPartTwice) {
  // A channel for a part the model lacks is left out of the binding rather than posing another.
  EXPECT_EQ(binding.parts[size_t(set->IndexOf("Hit"))][1], PoseBinding::kMissing);
  anim->SetBool("Move", true);
  ASSERT_TRUE(anim->Play("Walk"));
  Seconds(0.3f);
  float before = anim->normalizedTime();
  for (int i = 0; i < 3; ++i) set->Sample(*anim, binding, pose);
  EXPECT_EQ(anim->normalizedTime(), before);
  EXPECT_EQ(pose.parts.size(), 5u);
  // An animator with no controller yet shows nothing: the body at rest.
  Object* other = engine.CreateObject("Other");
  Animator* bare = other->AddComponent<Animator>();
  set->Sample(*bare, binding, pose);
  EXPECT_EQ(pose.parts[kLegL], PartPose{});
}

TEST_F(PoseTest, BrokenPoseSetsNameTheFileAndPlace) {
  struct Case {
    const char* path;
    const char* where;
    const char* message;
  } cases[] = {
      {"Poses/BadAxis", "poses[0].channels[0].rotate", "\"x\", \"y\" or \"z\""},
      {"Poses/BadKeys", "poses[0].channels[0].keys[1]", "in order of time"},
      {"Poses/BadKind", "poses[0].channels[0]", "either rotates or moves"},
  };
  for (const Case& c : cases) testkit::ExpectLoadRefused(engine, c.path, c.where, c.message);
}

}  // namespace
