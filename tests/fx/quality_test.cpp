// Graphics quality: the automatic stepping's thresholds, the levels' costs, and that a headless
// engine is never changed by it.
#include <gtest/gtest.h>

#include "fx/fixture.h"
#include "platform/core/quality.h"
#include "platform/fx/particles.h"

namespace {

using namespace platform;

// Frames of one length for a while; the level after them.
QualityLevel Steady(QualityGovernor& g, QualityLevel level, double frame, double seconds) {
  // The level returned is fed back in, as OnFrame takes the current level from its caller. The
  // 1e-9 absorbs rounding in the summed time: 2.0 s of 0.025 s frames must give 80 frames, not an
  // 81st.
  for (double t = 0; t < seconds - 1e-9; t += frame) level = g.OnFrame(level, frame);
  return level;
}

TEST(QualityGovernor, StepsDownAfterTwoSlowSecondsAndUpAfterTenFastOnes) {
  struct Case {
    const char* what;
    QualityLevel from;
    double frame, seconds;
    QualityLevel to;
  } cases[] = {
      {"slow for 1.9 s", QualityLevel::Medium, 0.025, 1.9, QualityLevel::Medium},
      {"slow for 2 s", QualityLevel::Medium, 0.025, 2.0, QualityLevel::Low},
      {"slow at low", QualityLevel::Low, 0.025, 30, QualityLevel::Low},
      {"fast for 9.9 s", QualityLevel::Medium, 0.010, 9.9, QualityLevel::Medium},
      {"fast for 10 s", QualityLevel::Medium, 0.010, 10.0, QualityLevel::High},
      {"fast at high", QualityLevel::High, 0.010, 60, QualityLevel::High},
      {"in between", QualityLevel::Medium, 0.016, 60, QualityLevel::Medium},
      {"slow for 4 s steps twice", QualityLevel::High, 0.025, 4.0, QualityLevel::Low},
  };
  // A new governor for each case, so no counted time carries over. The last case shows the count
  // starting again after a step: High to Medium at 2 s, Medium to Low at 4 s.
  for (const Case& c : cases) {
    QualityGovernor g;
    EXPECT_EQ(Steady(g, c.from, c.frame, c.seconds), c.to) << c.what;
  }
}

TEST(QualityGovernor, AFrameInBetweenStartsTheCountAgain) {
  QualityGovernor g;
  QualityLevel l = Steady(g, QualityLevel::Medium, 0.025, 1.5);
  // Together there are 3 s of slow frames, but neither stretch of 1.5 s reaches 2 s by itself
  // because this one frame lies between the limits.
  l = g.OnFrame(l, 0.015);
  EXPECT_EQ(Steady(g, l, 0.025, 1.5), QualityLevel::Medium);
}

TEST(Quality, OnlyAutoFollowsTheFrameTimeAndAHeadlessEngineDrawsAsAuthored) {
  EngineConfig windowed;
  windowed.headless = false;
  windowed.dataFolder = testfs::Path("fx-quality");
  Engine e(windowed);
  Quality& q = Quality::Of(e);
  EXPECT_EQ(q.level(), QualityLevel::Medium) << "auto starts at medium";
  for (int i = 0; i < 200; ++i) q.OnFrameTime(0.030);
  EXPECT_EQ(q.level(), QualityLevel::Low);
  EXPECT_EQ(q.params().shadowMapSize, 0);
  // A fixed setting ignores the frame times: the same 6 s of 30 ms frames would take auto down
  // from High twice.
  q.Set(QualitySetting::High);
  for (int i = 0; i < 200; ++i) q.OnFrameTime(0.030);
  EXPECT_EQ(q.level(), QualityLevel::High);
  EXPECT_EQ(q.params().shadowMapSize, 2048);

  EngineConfig plain;
  plain.dataFolder = testfs::Path("fx-quality");
  Engine headless(plain);
  Quality::Of(headless).Set(QualitySetting::Low);
  EXPECT_EQ(Quality::Of(headless).params().particleShare, 1.0f);
}

TEST(Quality, LowEmitsAShareOfTheAuthoredParticles) {
  RegisterFxTypes();
  auto count = [](QualitySetting setting) {
    EngineConfig windowed;
    windowed.headless = false;
    windowed.dataFolder = testfs::Path("fx-quality");
    Engine e(windowed);
    Quality::Of(e).Set(setting);
    Object* o = e.CreateObject("Sparks");
    o->SetActive(false);
    auto* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->burst = 100;
    p->emissionRate = 60;
    // Particles live 10 s and the run lasts 1 s, so none expires and the count equals everything
    // emitted.
    p->lifetime = {10, 10};
    o->SetActive(true);
    p->Play();
    e.RunFrames(60, fxtest::kDt);
    return p->particleCount();
  };
  EXPECT_EQ(count(QualitySetting::High), 160);
  // A share of 0.35 applies to both sources: 35 of the burst of 100 and 21 of the 60 emitted in
  // one second.
  EXPECT_EQ(count(QualitySetting::Low), 35 + 21);
}

TEST(QualitySetting, NamesReadBack) {
  for (const char* name : {"low", "medium", "high", "auto"}) EXPECT_STREQ(NameOf(*ParseQualitySetting(name)), name);
  EXPECT_FALSE(ParseQualitySetting("ultra"));
  // Matching is case-sensitive: a capitalised name gives an empty result just as an unknown one
  // does.
  EXPECT_FALSE(ParseQualitySetting("Low"));
}

}  // namespace
