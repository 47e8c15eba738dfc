// Particle systems: bursts, emission rate, duration, lifetime, motion, stop and clear (with
// children), caps, and the systems of a content template.
#include "fx/fixture.h"

using namespace platform;

namespace {

class ParticlesTest : public fxtest::FxTest {
 protected:
  // Set up while inactive: an enabled system that plays on awake starts as it is added.
  ParticleSystem* System(Object* o, int burst, float rate, bool loop = true, float lifetime = 10) {
    // The object's own flag is put back afterwards, so an object handed in inactive stays
    // inactive.
    bool active = o->activeSelf();
    o->SetActive(false);
    auto* p = o->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->burst = burst;
    p->emissionRate = rate;
    p->loop = loop;
    // Both ends of the range are equal, so every particle lives equally long and the counts can be
    // predicted.
    p->lifetime = {lifetime, lifetime};
    o->SetActive(active);
    return p;
  }
};

TEST_F(ParticlesTest, BurstsAndRateAddUpOverTime) {
  // The default lifetime of 10 s outlasts the run, so nothing dies and the counts only add up: 5
  // from the burst, 12 from one second at 12 per second, 3 by hand.
  ParticleSystem* p = System(Make("Fountain"), 5, 12);
  EXPECT_FALSE(p->isPlaying());
  p->Play();
  EXPECT_EQ(p->particleCount(), 5) << "the burst comes out at once";
  Frames(60);
  EXPECT_EQ(p->particleCount(), 5 + 12);
  p->Play();  // already emitting: no second burst, no restart
  EXPECT_EQ(p->particleCount(), 17);
  p->Emit(3);
  EXPECT_EQ(p->particleCount(), 20);
  EXPECT_EQ(ParticleServer::Of(*engine).liveParticles(), 20u);
}

TEST_F(ParticlesTest, AOneShotStopsEmittingAfterItsDurationAndEndsWhenItsParticlesDie) {
  ParticleSystem* p = System(Make("Puff"), 2, 10, false, 0.5f);
  // Still in time here: playOnAwake is off, so the system has not started yet.
  p->duration = 0.5f;
  p->Play();
  Frames(30);
  EXPECT_FALSE(p->isEmitting());
  EXPECT_TRUE(p->isPlaying()) << "its particles still live";
  int count = p->particleCount();
  // At most the burst of 2 plus 0.5 s at 10 per second, which is 5. The lower bound allows for a
  // dead burst and one emission lost to rounding.
  EXPECT_LE(count, 2 + 5);
  EXPECT_GE(count, 4) << "the burst may be gone at 0.5 s; the emitted ones live on";
  // One more second is twice the lifetime, so even the last particle emitted has died.
  Frames(60);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_FALSE(p->isPlaying());
  p->Play();
  EXPECT_EQ(p->particleCount(), 2) << "a finished one-shot plays again";
}

TEST_F(ParticlesTest, ParticlesMoveAlongTheEmitterForwardFallAndChangeOverTheirLife) {
  Object* o = Make("Gun", {1, 0, 0});
  o->SetEulerAngles({0, 90, 0});  // forward is +x
  // No burst and no rate, so the one particle from Emit is the only one and sits at index 0.
  ParticleSystem* p = System(o, 0, 0, true, 1);
  p->spread = 0;
  p->speed = {2, 2};
  p->size = {1, 1};
  p->endSize = 0;
  p->startColor = {1, 1, 1, 1};
  p->endColor = {1, 0, 0, 0};
  p->Emit(1);
  Frames(30);
  // Half of the 1 s lifetime has passed: x is 1 + 2 * 0.5 = 2, and size, green and alpha are
  // halfway from 1 to 0.
  const ParticleData* d = p->particles();
  ASSERT_EQ(d->count(), 1u);
  EXPECT_NEAR(d->position[0].x, 2.0f, 1e-3);
  EXPECT_NEAR(d->position[0].y, 0.0f, 1e-4);
  EXPECT_NEAR(d->size[0], 0.5f, 1e-3);
  EXPECT_NEAR(d->color[0].g, 0.5f, 1e-3);
  EXPECT_NEAR(d->color[0].a, 0.5f, 1e-3);

  // The first particle has half its life left; without this it would still be at index 0 when the
  // falling one is read.
  p->Clear();
  p->gravity = 1;
  p->speed = {0, 0};
  p->Emit(1);
  Frames(30);
  // The exact value is about -1.23; the wide tolerance leaves room for the error of moving in
  // steps.
  EXPECT_NEAR(p->particles()->position[0].y, -0.5f * 9.81f * 0.25f, 0.1f) << "half a second of free fall";
}

TEST_F(ParticlesTest, StopLetsParticlesLiveOutClearAndChildrenFollow) {
  Object* parent = Make("Effect");
  Object* child = engine->CreateObject("Smoke", parent);
  ParticleSystem* a = System(parent, 3, 0);
  ParticleSystem* b = System(child, 4, 0);
  a->Play();
  EXPECT_EQ(b->particleCount(), 4) << "Play reaches the children";
  a->Stop();
  EXPECT_FALSE(b->isEmitting());
  EXPECT_EQ(a->particleCount() + b->particleCount(), 7);
  a->Clear(false);
  EXPECT_EQ(a->particleCount(), 0);
  EXPECT_EQ(b->particleCount(), 4) << "only its own when asked";
  a->Play();
  // With both arguments true the particles go as well, the child's included, so nothing is left to
  // keep the system playing.
  a->Stop(true, true);
  EXPECT_EQ(a->particleCount() + b->particleCount(), 0);
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(ParticlesTest, TheCapHoldsAndADisabledSystemHasNone) {
  // The burst of 50 and the rate of 1000 per second both overrun the cap of 20 set below.
  ParticleSystem* p = System(Make("Snow"), 50, 1000);
  p->maxParticles = 20;
  p->Play();
  Frames(10);
  EXPECT_EQ(p->particleCount(), 20);
  p->object().SetActive(false);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_EQ(p->particles(), nullptr);
  p->Play();
  p->Emit(5);
  EXPECT_FALSE(p->isPlaying());
  // Switched on only now, so that the activation itself starts the system. The burst is cut to 20
  // again.
  p->playOnAwake = true;
  p->object().SetActive(true);
  EXPECT_EQ(p->particleCount(), 20) << "played again on enable, fresh";
}

TEST_F(ParticlesTest, RemovingOneSystemLeavesTheOthersTheirParticles) {
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 4; ++i) {
    // The systems hold 1, 2, 3 and 4 particles, so one that ended up with another's particles
    // would show a wrong count.
    systems.push_back(System(Make("S"), i + 1, 0));
    systems.back()->Play();
  }
  engine->Destroy(&systems[0]->object());
  Frames(1);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(systems[i]->particleCount(), i + 1);
  EXPECT_EQ(ParticleServer::Of(*engine).emitters().size(), 3u);
}

TEST_F(ParticlesTest, TimeScaleZeroFreezesUnlessUnscaled) {
  // At 60 per second one particle comes out per frame, hence 30 after 30 unscaled frames.
  ParticleSystem* scaled = System(Make("A"), 0, 60);
  ParticleSystem* unscaled = System(Make("B"), 0, 60);
  unscaled->unscaledTime = true;
  scaled->Play();
  unscaled->Play();
  engine->time().timeScale = 0;
  Frames(30);
  EXPECT_EQ(scaled->particleCount(), 0);
  EXPECT_EQ(unscaled->particleCount(), 30);
}

TEST_F(ParticlesTest, ContentSystemsPlayByNameAndBadValuesAreReported) {
  Object* hit = engine->Instantiate("Fx/Hit");
  ASSERT_NE(hit, nullptr);
  auto* main = hit->GetComponent<ParticleSystem>();
  auto* sparks = hit->Find("Sparks")->GetComponent<ParticleSystem>();
  EXPECT_FALSE(main->isPlaying());
  EXPECT_TRUE(engine->CallOperation(*main, "Play"));
  EXPECT_EQ(main->particleCount(), 4);
  EXPECT_TRUE(sparks->isEmitting());
  EXPECT_FLOAT_EQ(main->particles()->color[0].g, 0.8f);
  EXPECT_TRUE(engine->CallOperation(*sparks, "Emit", 7));
  // No frame has run since Play reached this child, so the 7 from Emit are all it holds.
  EXPECT_EQ(sparks->particleCount(), 7);
  EXPECT_TRUE(engine->CallOperation(*main, "Stop"));
  EXPECT_FALSE(sparks->isEmitting());

  try {
    engine->Instantiate("Bad/Particles");
    ADD_FAILURE() << "a system of fifty million particles loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(e.file.find("Particles.json"), std::string::npos);
    EXPECT_NE(e.where.find("maxParticles"), std::string::npos) << e.what();
    EXPECT_NE(e.message.find("from 0 to 100000"), std::string::npos) << e.what();
  }
}

}  // namespace
