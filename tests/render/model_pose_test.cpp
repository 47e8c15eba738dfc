// Posed models: joints turn about their pivots, children follow their parents, parts without a
// pivot stay rigid, and a drawn body takes its pose from the animator above its renderer.
#include <glm/gtc/matrix_transform.hpp>

#include "fixture.h"
#include "platform/anim/register.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

// The animator's server has to be known before the fixture's engine is made.
const bool kAnimTypes = (RegisterAnimTypes(), true);

constexpr size_t kTorso = 0, kArm = 1, kHat = 2, kRigid = 3;

ModelPart Part(const char* name, Vec3 at, const char* parent = "", std::optional<Vec3> pivot = std::nullopt) {
  ModelPart p;
  p.name = name;
  p.position = at;
  p.scale = Vec3(0.2f);
  p.parent = parent;
  p.pivot = pivot;
  p.color = {1, 1, 1, 1};
  return p;
}

// A torso on a waist joint, an arm on a shoulder joint hung on it, a hat on it without a joint, and
// a loose part without either.
std::shared_ptr<Model> Body(std::shared_ptr<PoseSet> poses = nullptr) {
  auto m = std::make_shared<Model>();
  m->parts = {Part("torso", {0, 1, 0}, "", Vec3{0, 0.8f, 0}), Part("arm", {0, 0.5f, 0}, "torso", Vec3{0, 1, 0}),
              Part("hat", {0, 2, 0}, "torso"), Part("rigid", {1, 0, 0})};
  m->poses = std::move(poses);
  m->OnLoaded();
  return m;
}

Vec3 At(const Mat4& m) { return Vec3(m[3]); }

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(ModelPose, JointsTurnAboutTheirPivotsAndCarryTheirChildren) {
  auto model = Body();
  BodyPose pose;
  pose.parts.assign(4, PartPose{});
  pose.parts[kTorso].offset = {0, 0, 1};
  pose.parts[kArm].angles = {90, 0, 0};
  pose.parts[kHat].angles = {45, 0, 0};  // no pivot: nothing of its own turns it
  pose.parts[kRigid].angles = {0, 90, 0};  // nor this one
  pose.parts[kRigid].offset = {0, 5, 0};
  std::vector<Mat4> m;
  model->PartMatrices(&pose, m);
  ASSERT_EQ(m.size(), 4u);
  ExpectNear(At(m[kTorso]), {0, 1, 1});
  // The arm hangs half a unit below its shoulder; turned a quarter about x it points back (-z),
  // and it goes where the torso went.
  ExpectNear(At(m[kArm]), {0, 1, 0.5f});
  ExpectNear(At(m[kHat]), {0, 2, 1});
  EXPECT_EQ(m[kRigid], model->parts[kRigid].LocalMatrix());
  // The whole body turns about the model's origin.
  pose = {};
  pose.parts.assign(4, PartPose{});
  pose.whole.angles = {90, 0, 0};
  model->PartMatrices(&pose, m);
  ExpectNear(At(m[kHat]), {0, 0, 2});
  // Without a pose (or with one for another model), every part is as authored.
  for (const BodyPose* none : {static_cast<const BodyPose*>(nullptr), static_cast<const BodyPose*>(&pose)}) {
    if (none) pose.parts.resize(2);
    model->PartMatrices(none, m);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m[i], model->parts[i].LocalMatrix()) << i;
  }
}

TEST(ModelPose, AModelRefusesPosesForPartsItLacksOrCannotTurn) {
  auto poses = std::make_shared<PoseSet>();
  PoseChannel ch;
  ch.part = "tail";
  ch.rotate = "x";
  ch.keys = {{0, 10}};
  poses->poses = {StatePose{"Walk", "", {ch}}};
  poses->OnLoaded();
  EXPECT_THROW(Body(poses), ContentError);
  poses->poses[0].channels[0].part = "hat";  // there, but without a pivot
  EXPECT_THROW(Body(poses), ContentError);
  poses->poses[0].channels[0].part = "arm";
  EXPECT_NO_THROW(Body(poses));
  auto orphan = std::make_shared<Model>();
  orphan->parts = {Part("hand", {0, 0, 0}, "arm")};  // its parent comes later or not at all
  EXPECT_THROW(orphan->OnLoaded(), ContentError);
}

TEST_F(RenderTest, ADrawnBodyTakesItsPoseFromTheAnimatorAboveIt) {
  CameraAt({0, 2, -10}, {0, 1, 0});
  auto controller = std::make_shared<AnimatorController>();
  controller->clipList = {AnimClip{"Raise", 1, true, {}}};
  controller->states = {AnimState{"Raise", "Raise"}};
  controller->defaultState = "Raise";
  controller->OnLoaded();
  auto poses = std::make_shared<PoseSet>();
  PoseChannel raise;
  raise.part = "arm";
  raise.rotate = "x";
  raise.keys = {{0, 90}};
  poses->poses = {StatePose{"Raise", "", {raise}}};
  poses->OnLoaded();

  Object* zombie = Make("Zombie");
  auto* animator = zombie->AddComponent<Animator>();
  animator->SetController(controller);
  Object* body = engine->CreateObject("Body", zombie);
  auto* renderer = body->AddComponent<ModelRenderer>();
  renderer->model = Body(poses);
  engine->Frame(rendertest::kDt);

  auto drawnAt = [&](Vec3 at) {
    FrameData f = Collect();
    for (const DrawBatch& b : f.batches)
      for (const Instance& i : b.instances)
        if (glm::length(Vec3(i.model[3]) - at) < 1e-4f) return true;
    return false;
  };
  EXPECT_TRUE(drawnAt({0, 1, -0.5f})) << "the arm raised";
  EXPECT_FALSE(drawnAt({0, 0.5f, 0}));
  // A disabled animator leaves the body as authored.
  animator->SetEnabled(false);
  EXPECT_TRUE(drawnAt({0, 0.5f, 0}));
  EXPECT_FALSE(drawnAt({0, 1, -0.5f}));
}

}  // namespace
