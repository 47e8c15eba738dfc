// Animators through a headless engine on the controllers in tests/anim/content: transitions by
// parameter, triggers, exit times, cross-fades, overrides, and clip events fired exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/anim/animation.h"
#include "platform/anim/register.h"
#include "platform/core/engine.h"
#include "temp_folder.h"

using namespace platform;

namespace {

// One log for all receivers on all objects, which lets a test check the order between them. It
// outlives a single test, so the fixture empties it in SetUp.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Receives the zombie clips' events.
class ZombieEvents : public Component {
 public:
  static constexpr const char* kTypeName = "Test.ZombieEvents";
  static void Describe(TypeBuilder<ZombieEvents>& t) {
    t.Operation("BeginAttack", &ZombieEvents::BeginAttack);
    t.Operation("DoAttack", &ZombieEvents::DoAttack);
    t.Operation("Finish", &ZombieEvents::Finish);
    t.Operation("Step", &ZombieEvents::Step);
    t.Operation("Combo", &ZombieEvents::Combo);
  }
  // Makes the handler destroy its own object while the animator is still sending that object's
  // events.
  bool destroyOnFinish = false;
  void BeginAttack() { Calls().push_back("BeginAttack"); }
  // to_string(1.5f) gives "1.500000"; the first three characters leave "1.5" to compare.
  void DoAttack(float wait) { Calls().push_back("DoAttack " + std::to_string(wait).substr(0, 3)); }
  void Finish() {
    Calls().push_back("Finish");
    if (destroyOnFinish) engine().Destroy(&object());
  }
  void Step(std::string foot) { Calls().push_back("Step " + foot); }
  void Combo(int n) { Calls().push_back("Combo " + std::to_string(n)); }
};

// A second receiver on the same object: events reach every component that has the operation.
class AttackEcho : public Component {
 public:
  static constexpr const char* kTypeName = "Test.AttackEcho";
  static void Describe(TypeBuilder<AttackEcho>& t) { t.Operation("DoAttack", &AttackEcho::DoAttack); }
  void DoAttack(float) { Calls().push_back("echo"); }
};

// Runs as the argument of the Engine constructor, so the types are registered before the engine
// exists and before any content names them.
EngineConfig TestConfig() {
  RegisterAnimTypes();
  Register<ZombieEvents>();
  Register<AttackEcho>();
  EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/anim/content";
  c.dataFolder = testfs::Path("anim");
  return c;
}

// The members are initialised in the order written: Make needs `engine`, and `anim` needs
// `zombie`, so moving them breaks the setup. Each test starts with a zombie in its default state
// and an empty log.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { Calls().clear(); }
  Engine engine{TestConfig()};
  Object* zombie = engine.CreateObject("Zombie");
  ZombieEvents* events = zombie->AddComponent<ZombieEvents>();
  Animator* anim = Make(zombie, "Anim/Zombie");

  Animator* Make(Object* o, const char* controller) {
    auto* a = o->AddComponent<Animator>();
    a->SetController(engine.assets().Load<RuntimeController>(controller));
    return a;
  }
  void Frames(int n, float dt = 0.1f) { engine.RunFrames(n, dt); }
  // Empties the log as it reads it, so each expectation covers only the events since the previous
  // Take.
  std::vector<std::string> Take() {
    auto c = Calls();
    Calls().clear();
    return c;
  }
};

// ---- Assets ----

TEST_F(AnimatorTest, ClipsAreReadableAndOverridesReplaceThemByName) {
  auto base = engine.assets().Load<RuntimeController>("Anim/Zombie");
  ASSERT_TRUE(base);
  // Loading the same path twice gives the same object, not a second copy.
  EXPECT_EQ(base.get(), engine.assets().Load<RuntimeController>("Anim/Zombie").get());
  ASSERT_EQ(base->clips().size(), 5u);
  const AnimClip* attack = base->FindClipContaining("Attack");
  ASSERT_TRUE(attack);
  EXPECT_EQ(attack->name, "Zombie_Attack");
  EXPECT_FLOAT_EQ(attack->length, 1.2f);
  EXPECT_EQ(base->FindClipContaining("attack"), nullptr);  // case-sensitive

  auto brute = engine.assets().Load<RuntimeController>("Anim/ZombieBrute");
  ASSERT_TRUE(brute);
  // An override shares the base's graph and replaces clips in their place in the list; the walk,
  // which it does not name, keeps its 1 s clip.
  EXPECT_EQ(brute->graph(), base->graph());
  ASSERT_EQ(brute->clips().size(), 5u);
  EXPECT_EQ(brute->clips()[2].name, "Brute_Smash");
  EXPECT_FLOAT_EQ(brute->FindClipContaining("Smash")->length, 2);
  EXPECT_EQ(brute->FindClip("Zombie_Walk")->length, 1);
  EXPECT_EQ(brute->FindClipContaining("Zombie_Attack"), nullptr);
}

TEST_F(AnimatorTest, BrokenControllersNameTheFileAndPlace) {
  struct Case {
    const char* path;
    const char* where;
    const char* message;
  } cases[] = {
      {"Anim/BadState", "transitions[0].to", "no state named \"Run\""},
      {"Anim/BadMode", "transitions[0].conditions[0].mode", "does not suit the Float parameter \"Move\""},
      {"Anim/BadEvent", "clips[0].events[0]", "one argument at most"},
      {"Anim/BadOverride", "clips[0].original", "no clip named \"Zombie_Dance\""},
  };
  // Each broken controller has to be refused at load, with the path of the faulty entry inside the
  // file.
  for (const Case& c : cases) testkit::ExpectLoadRefused(engine, c.path, c.where, c.message);
}

// ---- Transitions ----

TEST_F(AnimatorTest, ParametersDriveTransitionsWithCrossFades) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  Frames(1);
  anim->SetBool("Move", true);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Walk");
  EXPECT_TRUE(anim->isInTransition());
  EXPECT_EQ(anim->previousStateName(), "Idle");
  // The frame that takes the transition enters the new state at time 0 with weight 0. The next 0.1
  // s brings the weight to 0.5, so the fade lasts 0.2 s and the frame after that ends it.
  EXPECT_FLOAT_EQ(anim->fadeWeight(), 0);
  Frames(1);
  EXPECT_NEAR(anim->fadeWeight(), 0.5f, 1e-4f);
  Frames(1);
  EXPECT_FALSE(anim->isInTransition());
  EXPECT_NEAR(anim->stateTime(), 0.2f, 1e-4f);
  anim->SetBool("Move", false);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggersAreConsumedAndExitTimesReturn) {
  anim->SetTrigger("Attack");
  // A pending trigger reads as a true bool until a transition uses it up.
  EXPECT_TRUE(anim->GetBool("Attack"));
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Attack");
  EXPECT_FALSE(anim->GetBool("Attack"));
  Frames(11);  // 1.1 s of the 1.2 s clip
  EXPECT_EQ(anim->currentStateName(), "Attack");
  EXPECT_NEAR(anim->normalizedTime(), 1.1f / 1.2f, 1e-4f);
  // The frame that reaches 1.2 s also takes the exit, so Idle is current without a further frame.
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(anim->previousStateName(), "Attack");

  // A trigger set and reset before the next step does nothing.
  Frames(2);
  anim->SetTrigger("Attack");
  anim->ResetTrigger("Attack");
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, StateSpeedAndAnimatorSpeedScaleTime) {
  anim->SetTrigger("Damaged");
  Frames(1);
  ASSERT_EQ(anim->currentStateName(), "Hit");
  Frames(2);  // 0.2 s at state speed 2 covers the 0.4 s clip
  EXPECT_EQ(anim->currentStateName(), "Idle");

  // Animator speed 0.5 times state speed 2 gives 1, so the 0.4 s clip now takes four frames. Play
  // enters the state at once, without the extra frame a trigger needs.
  anim->SetSpeed(0.5f);
  anim->Play("Hit");
  Frames(3);
  EXPECT_EQ(anim->currentStateName(), "Hit");
  EXPECT_NEAR(anim->stateTime(), 0.3f, 1e-4f);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotReenterItself) {
  anim->SetBool("Move", true);
  Frames(3);
  anim->SetTrigger("Die");
  anim->SetBool("Dead", true);
  Frames(1);
  EXPECT_EQ(anim->currentStateName(), "Death");
  Frames(3);
  anim->SetTrigger("Die");  // already dead: the trigger waits, the state keeps running
  Frames(2);
  EXPECT_EQ(anim->currentStateName(), "Death");
  // Three frames and two more make 0.5 s. Entering Death again on the second trigger would have
  // put the time back to 0 and left less.
  EXPECT_NEAR(anim->stateTime(), 0.5f, 1e-4f);
}

// The exit point is halfway through the 1 s loop. At 0.6 s the first pass is already beyond it, so
// a condition that turns true then has to wait until 1.5 s, the same point in the second pass.
TEST_F(AnimatorTest, ExitTimeWithConditionsInALoopingStateWaitsForTheNextPass) {
  anim->SetBool("Move", true);
  Frames(1);
  ASSERT_EQ(anim->currentStateName(), "Walk");
  Frames(6);  // 0.6 s into the 1 s loop (the fade is over)
  anim->SetInteger("Combo", 3);
  Frames(8);  // 1.4
  EXPECT_EQ(anim->currentStateName(), "Walk");
  Frames(1);  // crosses 1.5
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, CrossFadeToANamedStateAndUnknownNames) {
  Frames(1);
  EXPECT_TRUE(anim->CrossFade("Cast", 0.3f));
  EXPECT_EQ(anim->currentStateName(), "Cast");
  EXPECT_EQ(anim->currentClip(), nullptr);
  EXPECT_EQ(anim->previousStateName(), "Idle");
  Frames(3);
  EXPECT_FALSE(anim->isInTransition());
  EXPECT_NEAR(anim->normalizedTime(), 0.3f, 1e-4f);  // a state without a clip lasts 1 s

  // An unknown state is refused with false and leaves the current one running; an unknown
  // parameter is ignored when set and reads as 0.
  EXPECT_FALSE(anim->CrossFade("Dance", 0.1f));
  EXPECT_EQ(anim->currentStateName(), "Cast");
  anim->SetFloat("Nothing", 2);
  EXPECT_EQ(anim->GetFloat("Nothing"), 0);
  EXPECT_FALSE(anim->HasParameter("Nothing"));
  EXPECT_TRUE(anim->HasParameter("Move"));

  // The hash addresses the same parameter as the name, so a value written by one is read by the
  // other.
  int speed = Animator::StringToHash("Speed");
  anim->SetFloat(speed, 0.25f);
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.25f);
}

// ---- Clip events ----

TEST_F(AnimatorTest, EventsFireOnceEachWithTheirArgumentsToEveryReceiver) {
  // Events sit at the clip's start, at 0.5 s and at 1.1 s. Frames of 0.3 s never land on the last
  // two, so they must fire when time passes over them.
  zombie->AddComponent<AttackEcho>();
  anim->Play("Attack");
  Frames(1, 0.3f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"BeginAttack"}));
  Frames(1, 0.3f);  // 0.6: passes 0.5
  EXPECT_EQ(Take(), (std::vector<std::string>{"DoAttack 1.5", "echo"}));
  Frames(1, 0.3f);
  EXPECT_TRUE(Take().empty());
  Frames(2, 0.3f);  // 1.2: Finish at 1.1, then back to Idle
  EXPECT_EQ(Take(), (std::vector<std::string>{"Finish"}));
  EXPECT_EQ(anim->currentStateName(), "Idle");
  // Three more seconds in Idle show that nothing of the finished attack is sent late.
  Frames(10, 0.3f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(AnimatorTest, OneLongFrameFiresEveryEventItStepsOverExactlyOnce) {
  // Raises the cap on a frame's length so that the 2 s step reaches the animator whole.
  engine.time().maximumDeltaTime = 10;
  anim->Play("Attack");
  Frames(1, 2.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"BeginAttack", "DoAttack 1.5", "Finish"}));

  // A looping clip sends its events once per pass.
  anim->SetBool("Move", true);
  anim->Play("Walk");
  // Two seconds cover the 1 s walk twice, with two steps in each pass and the order kept across
  // the wrap.
  Frames(1, 2.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Step left", "Step right", "Step left", "Step right"}));
}

TEST_F(AnimatorTest, EventsFollowPlaybackSpeedAndTimeScale) {
  struct Case {
    float speed, timeScale;
    // Unscaled time ignores timeScale: at scale 0 the walk still sends its four steps.
    bool unscaled;
    size_t steps;  // events in 2 s of real time at 0.1 s frames
  } cases[] = {{1, 1, false, 4}, {2, 1, false, 8}, {1, 0.5f, false, 2}, {1, 0, false, 0}, {1, 0, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " " + std::to_string(c.timeScale) + " " + std::to_string(c.unscaled));
    anim->SetBool("Move", true);
    anim->Play("Walk");
    anim->speed = c.speed;
    anim->unscaledTime = c.unscaled;
    engine.time().timeScale = c.timeScale;
    // Drops whatever was logged before this case's 20 frames, so the count belongs to it alone.
    Take();
    Frames(20);
    EXPECT_EQ(Take().size(), c.steps);
  }
}

// The event lies exactly on the end of a clip that does not loop. State time runs on to about 2 s,
// so this covers both losing the event at the edge and sending it again in later frames.
TEST_F(AnimatorTest, EventAtTheVeryEndOfAClipFiresOnce) {
  anim->SetTrigger("Die");
  Frames(1);
  ASSERT_EQ(anim->currentStateName(), "Death");
  Frames(20);  // well past the 1.5 s clip
  EXPECT_EQ(Take(), (std::vector<std::string>{"Combo 7"}));
  EXPECT_GT(anim->normalizedTime(), 1);
}

TEST_F(AnimatorTest, ReenteringAStateRestartsItsEvents) {
  anim->Play("Attack");
  Frames(1);
  // Fading into the state already playing starts it again from 0, so its first event is due a
  // second time.
  anim->CrossFade("Attack", 0.05f);
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"BeginAttack", "BeginAttack"}));
}

TEST_F(AnimatorTest, EventsOfAFadingOutStateStillFire) {
  anim->Play("Attack");
  Frames(10);  // 1.0 s
  Take();
  // The attack stands at 1.0 s when the fade starts. It keeps advancing while it fades, passes 1.1
  // s and still sends Finish.
  anim->CrossFade("Idle", 0.3f);
  Frames(3);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Finish"}));
}

TEST_F(AnimatorTest, AHandlerMayDestroyItsObjectAndDisabledAnimatorsStandStill) {
  events->destroyOnFinish = true;
  Object* other = engine.CreateObject("Other");
  other->AddComponent<ZombieEvents>();
  Animator* second = Make(other, "Anim/Zombie");
  anim->Play("Attack");
  second->Play("Attack");
  second->SetEnabled(false);
  Frames(15);
  // Both zombies write to the same log, so exactly three entries prove that the disabled one sent
  // nothing.
  EXPECT_EQ(Take(), (std::vector<std::string>{"BeginAttack", "DoAttack 1.5", "Finish"}));
  EXPECT_EQ(engine.Find("Zombie"), nullptr);
  EXPECT_EQ(second->stateTime(), 0);
  // The disabled animator still counts; only the destroyed zombie's has left the server.
  EXPECT_EQ(engine.ServerOf<AnimationServer>().animatorCount(), 1);
  // Once enabled, it goes on from 0 rather than catching up the 1.5 s it missed.
  second->SetEnabled(true);
  Frames(1);
  EXPECT_NEAR(second->stateTime(), 0.1f, 1e-4f);
}

// ---- Controllers swapped at run time ----

TEST_F(AnimatorTest, AnOverrideOfTheSameControllerKeepsTheStateAndSwapsClips) {
  Object* hero = engine.CreateObject("Hero");
  Animator* a = Make(hero, "Anim/Combo");
  a->SetFloat("Move", 0.05f);
  a->Play("Attack_1");
  Frames(3);
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-4f);
  auto sword = engine.assets().Load<RuntimeController>("Anim/ComboSword");
  a->SetController(sword);
  EXPECT_EQ(a->currentStateName(), "Attack_1");
  EXPECT_EQ(a->currentClip()->name, "Sword_Attack_1");
  // The time in seconds is kept, not the fraction: 0.3 s was half of the 0.6 s clip and is a third
  // of the 0.9 s sword clip.
  EXPECT_NEAR(a->normalizedTime(), 0.3f / 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(a->GetFloat("Move"), 0.05f);
  EXPECT_EQ(a->runtimeController(), sword);
  EXPECT_FLOAT_EQ(a->clips()[3].length, 1.1f);

  // A different controller starts over; so does one assigned straight to the field.
  a->controller = engine.assets().Load<RuntimeController>("Anim/Zombie");
  // SetController took effect at once above, while a plain assignment to the field is picked up by
  // the next frame.
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_FALSE(a->GetBool("Move"));
}

TEST_F(AnimatorTest, AnimatorFromATemplateSendsEventsToItsOwnObjectOnly) {
  Object* body = engine.Instantiate("Anim/ZombieBody");
  ASSERT_NE(body, nullptr);
  auto* a = body->GetComponentInChildren<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->speed, 0.75f);
  EXPECT_EQ(a->currentStateName(), "Idle");
  a->SetTrigger("Attack");
  Frames(1);
  ASSERT_EQ(a->currentClip()->name, "Brute_Smash");
  // 1.4 s times 0.75 is 1.05 s of clip time. The fixture's own zombie has a receiver too, so an
  // event sent to the wrong object would add a second entry.
  Frames(14);  // 1.4 s at speed 0.75: past the smash at 1 s, on the model's receiver alone
  EXPECT_EQ(Take(), (std::vector<std::string>{"DoAttack 3.0"}));
}

TEST_F(AnimatorTest, AnimatorAuthoredOnATemplateLikeObject) {
  // Fields set before the component wakes: the slot binds on wake.
  Object* parent = engine.CreateObject("Holder");
  // Under an inactive parent the new animator does not wake, so both the controller and the
  // parameter are set beforehand. The first frame after activation must already see Move at 1 and
  // choose Run.
  parent->SetActive(false);
  Object* child = engine.CreateObject("Body", parent);
  auto* a = child->AddComponent<Animator>();
  a->controller = engine.assets().Load<RuntimeController>("Anim/Combo");
  a->SetFloat("Move", 1);  // before it is awake
  parent->SetActive(true);
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Run");
  EXPECT_EQ(parent->GetComponentInChildren<Animator>(), a);
}

}  // namespace
