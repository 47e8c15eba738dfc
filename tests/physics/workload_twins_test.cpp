// The benchmarks' engine workloads and their twins on the bare libraries must be the same work,
// or the ratio between them measures nothing: the same contacts and the same bodies' paths, the
// same agents at the same distances from their target.
#include <gtest/gtest.h>

#include "../bench/physics_workloads.h"

namespace {

TEST(WorkloadTwins, PhysicsStepOnTheEngineIsTheRawBulletStep) {
  for (int n : {100, 500}) {
    workload::EnginePhysics engine(n);
    workload::RawPhysics raw(n);
    for (int i = 0; i < 100; ++i) {
      engine.Step();
      raw.Step();
    }
    EXPECT_GT(raw.contactPairs(), n / 2) << n;  // every crate stands on the ground
    EXPECT_EQ(engine.contactPairs(), raw.contactPairs()) << n;
    std::vector<platform::Vec3> a = engine.sliderPositions(), b = raw.sliderPositions();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_LT(glm::distance(a[i], b[i]), 1e-4f) << n << " crate " << i;
  }
}

TEST(WorkloadTwins, CrowdUpdateOnTheEngineIsTheRawDetourCrowd) {
  const int n = 200;
  workload::EngineCrowd engine(n);
  workload::RawCrowd raw(n);
  float start = raw.meanDistanceToTarget();
  for (int i = 0; i < 200; ++i) {
    engine.Update();
    raw.Update();
  }
  EXPECT_EQ(engine.agents(), raw.agents());
  EXPECT_LT(raw.meanDistanceToTarget(), start - 5);  // the horde is chasing
  EXPECT_NEAR(engine.meanDistanceToTarget(), raw.meanDistanceToTarget(), 1e-3f);
}

}  // namespace
