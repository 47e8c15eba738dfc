// The drawn data components (trails, lines, health bars, outlines, texts) and look-at constraints,
// built in code and from a content template.
#include "fx/fixture.h"

using namespace platform;

namespace {

using ComponentsTest = fxtest::FxTest;

TEST_F(ComponentsTest, ATrailRecordsWherePointsLastForItsTime) {
  Object* o = Make("Zombie");
  auto* t = o->AddComponent<TrailRenderer>();
  t->time = 0.25f;
  // The object moves 0.3 a frame, so one step is too short for a new point and every second step
  // adds one.
  t->minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    o->SetPosition({i * 0.3f, 0, 0});
    Frames(1);
  }
  // Points at 0, 0.6, 1.2, 1.8, 2.4 by distance; only those of the last quarter second remain.
  ASSERT_GE(t->positionCount(), 2);
  // The object itself ends at 2.7, but that is only 0.3 past the last point and adds none.
  EXPECT_EQ(t->points().back().position, Vec3(2.4f, 0, 0));
  for (auto& p : t->points()) EXPECT_LT(engine->time().time - p.time, 0.25);
  t->emitting = false;
  // More than the trail's quarter second, so even the newest point has aged out.
  Frames(20);
  EXPECT_EQ(t->positionCount(), 0) << "not emitting: the old points fade away";

  t->emitting = true;
  Frames(1);
  EXPECT_EQ(t->positionCount(), 1);
  o->SetActive(false);
  // Moved while hidden. If the old points were kept, the trail would draw a line across the whole
  // jump.
  o->SetPosition({50, 0, 0});
  o->SetActive(true);
  Frames(1);
  ASSERT_EQ(t->positionCount(), 1) << "shown again, it starts a fresh path";
  EXPECT_EQ(t->points()[0].position, Vec3(50, 0, 0));
}

TEST_F(ComponentsTest, ALineInLocalSpaceFollowsItsObject) {
  Object* o = Make("Ring", {10, 0, 0});
  auto* l = o->AddComponent<LineRenderer>();
  l->worldSpace = false;
  l->loop = true;
  const int n = 20;
  l->SetPositionCount(n);
  for (int i = 0; i < n; ++i) {
    float a = glm::radians(i * 360.0f / n);
    // Twenty points lie 18 degrees apart, so point 5 is at 90 degrees, local (0, 0.1, 3). The
    // object at x = 10 puts it at (10, 0.1, 3) in the world.
    l->SetPosition(i, {std::cos(a) * 3, 0.1f, std::sin(a) * 3});
  }
  l->SetPosition(n, {99, 99, 99});  // past the end: ignored
  EXPECT_EQ(l->positionCount(), n);
  EXPECT_NEAR(glm::distance(l->WorldPoint(5), Vec3(10, 0.1f, 3)), 0, 1e-5);
  // The switch does not convert the stored points. The same numbers are now read as world
  // positions, so point 0 loses the object's offset of 10.
  l->worldSpace = true;
  EXPECT_EQ(l->WorldPoint(0), Vec3(3, 0.1f, 0));
  l->SetPositionCount(2);
  EXPECT_EQ(l->positionCount(), 2);
}

TEST_F(ComponentsTest, AHealthBarShowsAValueOfAMaximum) {
  auto* bar = Make("Zombie")->AddComponent<HealthBar>();
  struct Case {
    float value, maximum, fill;
  };
  // The fill is the value over the maximum, kept within 0 and 1: 50 of 200 gives 0.25, -5 of 10
  // gives 0 and 15 of 10 gives 1. A maximum of zero or less gives an empty bar instead of a
  // division.
  for (Case c : {Case{50, 200, 0.25f}, Case{0, 10, 0}, Case{-5, 10, 0}, Case{15, 10, 1}, Case{3, 0, 0}, Case{3, -1, 0}}) {
    bar->Show(c.value, c.maximum);
    EXPECT_FLOAT_EQ(bar->fill(), c.fill) << c.value << " of " << c.maximum;
  }
  bar->Show(10, 10);
  EXPECT_TRUE(bar->visible());
  bar->hideWhenFull = true;
  EXPECT_FALSE(bar->visible());
  // Sets the value alone. The maximum of 10 stays from the last Show, so 4 fills 0.4, and the bar
  // is no longer full and comes back into view.
  EXPECT_TRUE(engine->CallOperation(*bar, "SetValue", 4.0f));
  EXPECT_FLOAT_EQ(bar->fill(), 0.4f);
  EXPECT_TRUE(bar->visible());
}

TEST_F(ComponentsTest, TheServerListsWhatIsEnabledToDraw) {
  Object* car = Make("Car");
  auto* outline = car->AddComponent<Outline>();
  auto* label = car->AddComponent<Text3D>();
  FxServer& fx = FxServer::Of(*engine);
  EXPECT_EQ(fx.All<Outline>().size(), 1u);
  EXPECT_EQ(fx.All<Text3D>().size(), 1u);
  // Switching a component off or on changes the server's list at once, with no frame between.
  // Destroying the object is checked after a frame.
  outline->SetEnabled(false);  // a wrecked car loses its outline
  EXPECT_FALSE(outline->visible());
  EXPECT_TRUE(fx.All<Outline>().empty());
  outline->SetEnabled(true);
  EXPECT_TRUE(outline->visible());
  engine->Destroy(car);
  Frames(1);
  EXPECT_TRUE(fx.All<Outline>().empty());
  EXPECT_TRUE(fx.All<Text3D>().empty());
  (void)label;
}

TEST_F(ComponentsTest, ALookAtConstraintFacesTheWeightedMiddleOfItsSourcesAfterTheFrame) {
  Object* popup = Make("Popup", {0, 0, 0});
  Object* a = Make("A", {10, 0, 0});
  Object* b = Make("B", {0, 0, 10});
  auto* c = popup->AddComponent<LookAtConstraint>();
  Frames(1);
  EXPECT_EQ(popup->rotation(), Quat(1, 0, 0, 0)) << "no source: left alone";
  c->AddSource(a);
  Frames(1);
  EXPECT_NEAR(glm::distance(popup->forward(), Vec3(1, 0, 0)), 0, 1e-5);
  // Both sources weigh the same, so the middle is (5, 0, 5), and the popup looks along the
  // diagonal between them.
  c->AddSource(b, 1);
  Frames(1);
  EXPECT_NEAR(glm::distance(popup->forward(), glm::normalize(Vec3(1, 0, 1))), 0, 1e-5);
  engine->Destroy(b);
  Frames(2);
  EXPECT_NEAR(glm::distance(popup->forward(), Vec3(1, 0, 0)), 0, 1e-5) << "a destroyed source drops out";
  // The offset is applied on top of the look direction: half a turn about y makes +x into -x.
  c->rotationOffset = {0, 180, 0};  // a canvas shows its face to the source
  Frames(1);
  EXPECT_NEAR(glm::distance(popup->forward(), Vec3(-1, 0, 0)), 0, 1e-5);
  c->SetEnabled(false);
  // A constraint still at work would turn the popup towards the new place, so an unchanged facing
  // shows that it is off.
  a->SetPosition({0, 0, -10});
  Frames(1);
  EXPECT_NEAR(glm::distance(popup->forward(), Vec3(-1, 0, 0)), 0, 1e-5) << "switched off, it stays";
}

TEST_F(ComponentsTest, TemplatesCarryTheEffectComponentsWithTheirReferences) {
  Object* hit = engine->Instantiate("Fx/Hit");
  ASSERT_NE(hit, nullptr);
  Object* label = hit->Find("Label");
  Object* eye = hit->Find("Eye");
  auto* text = label->GetComponent<Text3D>();
  EXPECT_EQ(text->text, "Boss");
  EXPECT_FLOAT_EQ(text->color.r, 1.0f);
  auto* look = label->GetComponent<LookAtConstraint>();
  ASSERT_EQ(look->sourceCount(), 1);
  // The reference must lead to the eye inside this instance, since the label has to follow the
  // copy it belongs to.
  EXPECT_EQ(look->sources[0].target.get(), eye) << "the copy's own eye";
  EXPECT_FLOAT_EQ(label->GetComponent<HealthBar>()->fill(), 0.25f);
  EXPECT_FLOAT_EQ(label->GetComponent<Outline>()->width, 3);
  Frames(1);
  EXPECT_NEAR(glm::distance(label->forward(), Vec3(0, 0, -1)), 0, 1e-5);

  auto* feedback = hit->Find("Feedback")->GetComponent<FeedbackPlayer>();
  EXPECT_EQ(feedback->shake.target.get(), eye);
  EXPECT_TRUE(engine->CallOperation(*feedback, "Play"));
  EXPECT_TRUE(FxServer::Of(*engine).IsShaken(*eye));
  // The label's own text is found as well; the one just spawned by Play comes last in the list.
  EXPECT_EQ(engine->FindObjectsOfType<Text3D>().back()->text, "Miss!");
  // Lets the authored shake run out, after which the eye is back at its exact local position.
  Frames(20);
  EXPECT_EQ(eye->localPosition(), Vec3(0, 2, -5));
}

}  // namespace
