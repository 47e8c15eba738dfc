// The game's bodies: every survivor and zombie that an animator drives has the limbs its pose set
// moves, as joints, and its pose set poses states that its animator has (walking, striking,
// dying), so no pose is written for a state that never plays.
#include <set>
#include <string>
#include <vector>

#include "combat/character_so.h"
#include "combat/fixture.h"
#include "platform/anim/pose.h"
#include "platform/render/renderers.h"
#include "types.h"

using namespace platform;

namespace {

class GameBodies : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    holdout::RegisterAllTypes();
    Start("content");
  }
};

struct Driven {
  std::string what;  // the template, and the character when one swaps the body
  std::shared_ptr<Model> model;
  std::shared_ptr<RuntimeController> controller;
};

TEST_F(GameBodies, EveryDrivenBodyHasTheLimbsItsAnimatorPoses) {
  std::vector<Driven> bodies;
  std::vector<std::string> templates = {"Actors/Player", "Actors/RunPlayer", "Kit/Actors/OutpostPlayer"};
  for (const std::string& path : engine->assets().PathsUnder("Enemy"))
    if (engine->assets().FileOf(path).parent_path().filename() == "Enemy") templates.push_back(path);
  std::shared_ptr<RuntimeController> playerController;
  for (const std::string& path : templates) {
    SCOPED_TRACE(path);
    auto asset = engine->assets().Load(path);
    if (!dynamic_cast<Template*>(asset.get())) continue;  // the enemy collections
    Object* o = engine->Instantiate(path);
    ASSERT_TRUE(o);
    auto* r = o->GetComponentInChildren<ModelRenderer>(true);
    auto* a = r ? r->object().GetComponentInParent<Animator>() : nullptr;
    ASSERT_TRUE(r && a) << "a body with an animator";
    bodies.push_back({path, r->model, a->controller});
    if (path == "Actors/RunPlayer") playerController = a->controller;
    engine->Destroy(o);
  }
  ASSERT_TRUE(playerController);
  // A run puts the chosen character's body on the run's player.
  for (const std::string& path : engine->assets().PathsUnder("Characters")) {
    auto character = engine->assets().Load<CharacterSO>(path);
    ASSERT_TRUE(character && character->mesh) << path;
    bodies.push_back({"Actors/RunPlayer as " + path, character->mesh, playerController});
  }
  EXPECT_GE(bodies.size(), 3u + 13u + 7u);

  const std::vector<std::string> limbs = {"torso", "head", "armL", "armR", "legL", "legR"};
  std::set<std::string> survivorLooks, zombieLooks;
  for (const Driven& d : bodies) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(d.model);
    ASSERT_TRUE(d.model->poses) << d.model->path << " names no pose set";
    for (const std::string& limb : limbs) {
      const ModelPart* p = d.model->FindPart(limb);
      ASSERT_TRUE(p) << d.model->path << " has no " << limb;
      EXPECT_TRUE(p->pivot) << d.model->path << "'s " << limb << " has no joint";
    }
    const AnimatorController* graph = d.controller->graph();
    ASSERT_TRUE(graph);
    const PoseSet& set = *d.model->poses;
    for (const StatePose& pose : set.poses) {
      EXPECT_GE(graph->StateIndex(pose.state), 0)
          << set.path << " poses \"" << pose.state << "\", which " << d.controller->path << " lacks";
      for (const PoseChannel& ch : pose.channels)
        if (ch.part != "*") {
          EXPECT_TRUE(d.model->FindPart(ch.part)) << set.path << " moves " << ch.part;
        }
    }
    // Walking, striking and dying all move the body.
    for (const char* state : {"Walk|Locomotive", "Attack|Attack_1", "Death"}) {
      std::string names = state;
      bool posed = false;
      for (size_t at = 0; at <= names.size();) {
        size_t bar = std::min(names.find('|', at), names.size());
        posed = posed || set.Find(names.substr(at, bar - at));
        at = bar + 1;
      }
      EXPECT_TRUE(posed) << set.path << " has no pose for " << state;
    }
    std::string look;
    for (const ModelPart& p : d.model->parts) look += p.name + Codec<Color>::Write(p.color).dump() + ";";
    (set.Find("Locomotive") ? survivorLooks : zombieLooks).insert(look);
  }
  EXPECT_EQ(survivorLooks.size(), 7u) << "each character looks apart (the player's default is the first)";
  EXPECT_EQ(zombieLooks.size(), 13u) << "each kind of zombie looks apart";
}

}  // namespace
