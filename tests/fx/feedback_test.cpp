// Feedback players: floating texts rise, fade and remove themselves; shakes decay and put their
// object back, keeping moves made by others during the shake.
#include "fx/fixture.h"

using namespace platform;

namespace {

class FeedbackTest : public fxtest::FxTest {
 protected:
  // Shared text settings: a label starts 2 above its object, climbs 1 and lasts 0.5 s, which is 30
  // frames of 1/60 s. The frame counts in the text tests follow from that duration.
  FeedbackPlayer* Player(Object* o) {
    auto* f = o->AddComponent<FeedbackPlayer>();
    f->floatingText.enabled = true;
    f->floatingText.rise = 1;
    f->floatingText.duration = 0.5f;
    f->floatingText.offset = {0, 2, 0};
    f->floatingText.color = {1, 0.5f, 0, 0.8f};
    return f;
  }
  std::vector<Text3D*> Texts() { return engine->FindObjectsOfType<Text3D>(); }
};

TEST_F(FeedbackTest, AFloatingTextRisesFadesAndRemovesItself) {
  Object* zombie = Make("Zombie", {3, 0, 4});
  FeedbackPlayer* f = Player(zombie);
  f->PlayText("54!");
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  // A handle, not a pointer, because the label destroys itself during the test; once that happens
  // the handle tests false, which the last checks rely on.
  Handle<Object> label = &texts[0]->object();
  EXPECT_EQ(texts[0]->text, "54!");
  EXPECT_EQ(label->position(), Vec3(3, 2, 4));
  EXPECT_EQ(label->parent(), nullptr) << "it stays where the hit was, not on the zombie";
  zombie->SetPosition({10, 0, 0});

  Frames(16);  // about halfway
  auto* t = label->GetComponent<Text3D>();
  EXPECT_GT(label->position().y, 2.5f) << "eased: more than half the rise at half the time";
  EXPECT_LT(label->position().y, 3.0f);
  EXPECT_EQ(label->position().x, 3.0f);
  EXPECT_LT(t->color.a, 0.8f);
  EXPECT_GT(t->color.a, 0.2f);
  float lastY = label->position().y, lastA = t->color.a;
  Frames(10);
  EXPECT_GT(label->position().y, lastY);
  EXPECT_LT(t->color.a, lastA);
  // 32 frames in total, 0.533 s, so two frames beyond the 0.5 s duration.
  Frames(6);
  EXPECT_FALSE(label) << "gone once its duration is over";
  EXPECT_TRUE(Texts().empty());
}

// A zombie's damage number moves off along the ground away from the player as it rises, so it
// never sits on the player's body; a critical hit's starts larger and settles to its size.
TEST_F(FeedbackTest, ADamageNumberDriftsAwayFromThePlayerAndACriticalOnePops) {
  Object* player = Make("Player", {0, 0, 0});
  player->SetTag("Player");
  struct Case {
    Vec3 zombie;
    float pop;
  };
  for (const Case& c : {Case{{1, 0, 0}, 0}, Case{{-2, 0, 2}, 0.6f}}) {
    FeedbackPlayer* f = Player(Make("Zombie", c.zombie));
    f->floatingText.size = 1;
    f->floatingText.awayFromTag = "Player";
    f->floatingText.drift = 1;
    f->floatingText.pop = c.pop;
    f->PlayText("12");
    // The first case's text has used 24 of its 30 frames when the second is played, so both can be
    // in the scene here; back() is taken as the newest one.
    Handle<Object> label = &Texts().back()->object();
    Frames(2);
    // The extra size shrinks linearly to nothing over the first fifth of the duration. After 2
    // frames the share is 0.067, five times that is 0.333, so a pop of 0.6 gives 1 + 0.6 * 0.667 =
    // 1.4; a pop of 0 gives 1.
    EXPECT_NEAR(label->GetComponent<Text3D>()->size, 1 + c.pop * (1 - 5 * 2.0f / 60 / 0.5f), 0.02f);
    Frames(22);  // four fifths of the way
    ASSERT_TRUE(label);
    Vec3 flat{label->position().x, 0, label->position().z};
    EXPECT_GT(glm::length(flat), glm::length(c.zombie) + 0.8f) << "further from the player than the zombie";
    // The cross product of two unit vectors has the sine of their angle as its length, so a value
    // near 0 means the label still lies on the line from the player at the origin through the
    // zombie.
    EXPECT_LT(glm::length(glm::cross(glm::normalize(flat), glm::normalize(c.zombie))), 1e-3f) << "straight away";
    EXPECT_FLOAT_EQ(label->GetComponent<Text3D>()->size, 1) << "settled";
  }
}

TEST_F(FeedbackTest, PlayUsesTheAuthoredTextAndEachPlayMakesItsOwn) {
  FeedbackPlayer* f = Player(Make("Player"));
  f->floatingText.text = "Miss!";
  f->floatingText.spread = 0.5f;
  f->Play();
  f->Play();
  EXPECT_TRUE(engine->CallOperation(*f, "PlayText", std::string("+1.50")));
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->text, "Miss!");
  EXPECT_EQ(texts[2]->text, "+1.50");
  for (Text3D* t : texts) EXPECT_LE(std::abs(t->object().position().x), 0.5f) << "spread sideways, within bounds";
}

TEST_F(FeedbackTest, TheGameRandomSequenceIsUntouched) {
  // A second generator from the same seed. Its first value matches the engine's only if neither
  // the spread nor the shake drew from the engine's generator in between.
  Random probe(engine->config().seed);
  FeedbackPlayer* f = Player(Make("Player"));
  f->floatingText.spread = 1;
  f->shake.enabled = true;
  f->Play();
  Frames(5);
  EXPECT_EQ(engine->random().Value(), probe.Value());
}

TEST_F(FeedbackTest, AShakeDecaysAndPutsItsTargetBack) {
  Object* rig = Make("Rig");
  Object* camera = engine->CreateObject("Camera", rig);
  camera->SetLocalPosition({0, 10, -10});
  auto* f = rig->AddComponent<FeedbackPlayer>();
  f->shake.enabled = true;
  f->shake.target = camera;
  f->shake.strength = {1, 1, 0};
  f->shake.duration = 0.5f;
  f->Play();
  EXPECT_TRUE(f->isShaking());
  float early = 0, late = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    Vec3 d = camera->localPosition() - Vec3(0, 10, -10);
    EXPECT_LE(std::abs(d.x), 1.0f);
    EXPECT_EQ(d.z, 0.0f) << "an axis without strength stays still";
    (i < 10 ? early : late) = std::max(i < 10 ? early : late, std::abs(d.x) + std::abs(d.y));
    // Drops the maximum of frames 10 to 19, so late holds just the last ten frames and is compared
    // with the first ten.
    if (i == 19) late = 0;
  }
  EXPECT_GT(early, 0.5f);
  EXPECT_LT(late, early * 0.5f) << "it decays";
  EXPECT_EQ(camera->localPosition(), Vec3(0, 10, -10)) << "back exactly where it was";
  EXPECT_FALSE(f->isShaking());
  EXPECT_FALSE(FxServer::Of(*engine).IsShaken(*camera));
}

TEST_F(FeedbackTest, MovesMadeDuringAShakeAreKept) {
  Object* camera = Make("Camera");
  auto* f = camera->AddComponent<FeedbackPlayer>();
  f->shake.enabled = true;  // no target: its own object
  f->shake.duration = 0.2f;
  f->Play();
  Frames(3);
  // Written 0.05 s into a 0.2 s shake, while an offset may be applied. The end must leave exactly
  // this position: neither the start position nor this one less an old offset.
  camera->SetLocalPosition({5, 0, 0});  // a follow camera moved it
  Frames(20);
  EXPECT_EQ(camera->localPosition(), Vec3(5, 0, 0));

  // Two players on one object add up, and stopping one leaves the other running.
  auto* g = camera->AddComponent<FeedbackPlayer>();
  g->shake = f->shake;
  g->shake.duration = 1;
  f->shake.duration = 1;
  f->Play();
  g->Play();
  Frames(5);
  f->Stop();
  EXPECT_FALSE(f->isShaking());
  EXPECT_TRUE(g->isShaking());
  g->object().SetActive(false);  // disabling stops its shakes and returns the object
  EXPECT_EQ(camera->localPosition(), Vec3(5, 0, 0));
}

TEST_F(FeedbackTest, ADestroyedTargetEndsTheShakeQuietly) {
  Object* player = Make("Player");
  Object* target = Make("Target");
  auto* f = player->AddComponent<FeedbackPlayer>();
  f->shake.enabled = true;
  f->shake.target = target;
  f->Play();
  Frames(2);
  engine->Destroy(target);
  Frames(30);
  EXPECT_FALSE(f->isShaking());
}

TEST_F(FeedbackTest, UnscaledFeedbacksRunWhileTheGameIsPaused) {
  FeedbackPlayer* f = Player(Make("Panel"));
  engine->time().timeScale = 0;
  f->PlayText("x");
  Frames(40);
  EXPECT_EQ(Texts().size(), 1u) << "a scaled text waits for the game";
  // The clock is chosen when a text is played: x keeps waiting on the scaled time after this
  // change, while y runs its 0.5 s within the 40 frames (0.667 s).
  f->unscaledTime = true;
  f->PlayText("y");
  Frames(40);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0]->text, "x");
}

TEST_F(FeedbackTest, ADisabledPlayerPlaysNothing) {
  FeedbackPlayer* f = Player(Make("Off"));
  f->SetEnabled(false);
  f->Play();
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
