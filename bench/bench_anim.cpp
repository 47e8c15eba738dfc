// The animation server: one step of N animators walking, attacking and idling, with clip events.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/anim/animation.h"
#include "platform/anim/register.h"
#include "platform/core/engine.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class StepCounter : public Component {
 public:
  static constexpr const char* kTypeName = "Bench.StepCounter";
  // Exposes Step under the same name the Walk clip's events carry, so the two strings must change
  // together.
  static void Describe(TypeBuilder<StepCounter>& t) { t.Operation("Step", &StepCounter::Step); }
  int steps = 0;
  void Step() { ++steps; }
};

// A zombie-like graph built in code: four states, parameter and exit-time transitions, a walk
// clip with two footstep events per pass.
std::shared_ptr<AnimatorController> MakeController() {
  auto c = std::make_shared<AnimatorController>();
  c->path = "Bench/Zombie";
  c->parameters = {{"Move", AnimParamKind::Bool}, {"Attack", AnimParamKind::Trigger}, {"Speed", AnimParamKind::Float}};
  c->clipList = {{"Idle", 2, true, {}},
                 {"Walk", 1, true, {{0.25f, "Step", {}}, {0.75f, "Step", {}}}},
                 {"Attack", 1.2f, false, {}},
                 {"Hit", 0.4f, false, {}}};
  c->states = {{"Idle", "Idle"}, {"Walk", "Walk"}, {"Attack", "Attack"}, {"Hit", "Hit"}};
  AnimTransition toWalk{"Idle", "Walk", {{"Move", AnimConditionMode::If}}, -1, 0.2f};
  AnimTransition toIdle{"Walk", "Idle", {{"Move", AnimConditionMode::IfNot}}, -1, 0.2f};
  AnimTransition attack{"Walk", "Attack", {{"Attack", AnimConditionMode::If}}, -1, 0.1f};
  // With no conditions and an exit time of 1, this edge waits for a full pass of the 1.2 s attack
  // clip; the edges above carry -1 and depend on their parameter alone.
  AnimTransition back{"Attack", "Walk", {}, 1, 0.1f};
  AnimTransition slow{"Walk", "Hit", {{"Speed", AnimConditionMode::Greater, 5}}, 0.5f, 0};
  c->transitions = {toWalk, toIdle, attack, back, slow};
  // The controller is built in code rather than loaded from content, so its load hook is called by
  // hand, after the lists above are filled.
  c->OnLoaded();
  return c;
}

void BM_AnimatorUpdate(benchmark::State& state) {
  RegisterAnimTypes();
  Register<StepCounter>();
  EngineConfig config;
  config.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "bench/content";
  config.dataFolder = fs::temp_directory_path() / "holdout-bench-data";
  Engine engine(config);
  auto controller = MakeController();
  const int n = static_cast<int>(state.range(0));
  std::vector<Animator*> animators;
  for (int i = 0; i < n; ++i) {
    Object* o = engine.CreateObject("Z");
    o->AddComponent<StepCounter>();
    auto* a = o->AddComponent<Animator>();
    a->SetController(controller);
    // Every third animator stays idle: of 1000, 334 idle and 666 walk.
    a->SetBool("Move", i % 3 != 0);
    // Speeds run from 0.8 to 1.199 and repeat after 400 animators, so the clips drift apart
    // instead of all passing their events on the same step.
    a->speed = 0.8f + 0.001f * float(i % 400);
    animators.push_back(a);
  }
  AnimationServer& server = engine.ServerOf<AnimationServer>();
  int64_t frame = 0;
  for (auto _ : state) {
    // Every 30 frames one animator in seven gets the trigger, from a start index that moves on
    // each time: frame 30 starts at 1, frame 60 at 2, frame 210 back at 0. Only Walk has an edge
    // to Attack.
    if (++frame % 30 == 0)
      for (size_t i = size_t(frame / 30) % 7; i < animators.size(); i += 7) animators[i]->SetTrigger("Attack");
    server.Step(1 / 60.f, 1 / 60.f);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorUpdate)->Arg(1000);

}  // namespace
