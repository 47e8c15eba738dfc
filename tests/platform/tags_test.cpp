// Finding objects by tag through the engine's tag index: after every step of every case the
// answer is what a walk over engine.objects() gives (tag matches, active in the hierarchy, not
// being destroyed, in creation order), and the case names the objects it expects.
#include <functional>
#include <map>
#include <memory>

#include "platform/fixture.h"

using namespace platform;

namespace {

// The rule, written out.
std::vector<Object*> Scan(const Engine& e, std::string_view tag) {
  // The walk follows engine.objects(), so its order is the order the index has to reproduce. Being
  // active is asked of the whole hierarchy: an active child of an inactive parent is left out.
  std::vector<Object*> out;
  for (auto& o : e.objects())
    if (o->tag() == tag && !o->destroyed() && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

std::vector<std::string> Names(const std::vector<Object*>& objects) {
  // Repeated names are kept, so two copies of one template show up as two entries.
  std::vector<std::string> out;
  for (Object* o : objects) out.push_back(o->name);
  return out;
}

// What the steps of one case share. Entries in made are not removed when an object is destroyed,
// so a step must not look up a name whose object is gone. The load is kept here because one step
// starts it and a later one lets it finish.
struct World {
  Engine& engine;
  std::map<std::string, Object*> made;
  std::shared_ptr<SceneLoad> load;

  Object* Make(const std::string& name, const std::string& tag = "", const std::string& parent = "") {
    Object* o = engine.CreateObject(name, parent.empty() ? nullptr : made.at(parent));
    if (!tag.empty()) o->SetTag(tag);
    // Making a second object under a name already used replaces the entry, and the first can then
    // only be reached through the engine.
    return made[name] = o;
  }
  // An unknown name throws, where the map's own operator would insert a null pointer.
  Object& operator[](const std::string& name) { return *made.at(name); }
  // A live object by name, inactive ones included.
  Object& Live(std::string_view name) {
    // Reaches objects that a scene made, which are not in made. With several of one name, the
    // first in the engine's order is returned.
    for (auto& o : engine.objects())
      if (o->name == name) return *o;
    throw std::runtime_error("no object " + std::string(name));
  }
  void Frames(int n) { engine.RunFrames(n, fixture::kDt); }
};

// Tells its object to take a tag while it is being destroyed.
class Retagger : public Component {
 public:
  // The tag changes when the object is already on its way out, so the index must not take it in
  // under the new tag.
  void OnDestroy() override { object().SetTag("Guard"); }
};

// The action runs first and the search follows. Steps of a case build on one another, and an empty
// action checks another tag against the same state.
struct Step {
  std::function<void(World&)> act;
  std::string tag;
  std::vector<std::string> found;  // FindAllWithTag(tag), by name
};
struct Case {
  const char* what;
  std::vector<Step> steps;
};

const std::vector<Case> kCases = {
    {"creation order, whatever order the tags are given in",
     {
         {[](World& w) {
            // D is tagged first, then B, C and A, so an index that merely appended would answer in
            // the wrong order.
            for (auto* n : {"A", "B", "C", "D"}) w.Make(n);
            w["D"].SetTag("Guard");
          },
          "Guard",
          {"D"}},
         {[](World& w) { w["B"].SetTag("Guard"); }, "Guard", {"B", "D"}},
         {[](World& w) {
            w["C"].SetTag("Guard");
            w["A"].SetTag("Guard");
          },
          "Guard",
          {"A", "B", "C", "D"}},
         {[](World& w) { w.Make("E", "Guard"); }, "Guard", {"A", "B", "C", "D", "E"}},
     }},
    {"inactive objects are skipped, and found again once active",
     {
         {[](World& w) {
            // C is active itself but depends on Gate: switching Gate off hides C, and moving A
            // under Gate later hides A as well.
            w.Make("A", "Guard");
            w.Make("B", "Guard");
            w.Make("Gate");
            w.Make("C", "Guard", "Gate");
            w["B"].SetActive(false);
          },
          "Guard",
          {"A", "C"}},
         {[](World& w) { w["Gate"].SetActive(false); }, "Guard", {"A"}},
         {[](World& w) { w["A"].SetParent(&w["Gate"]); }, "Guard", {}},
         {[](World& w) { w["B"].SetTag("Post"); }, "Post", {}},  // tagged while inactive
         {[](World& w) {
            // B is active again but was tagged Post in the meantime, so Guard finds only A and C.
            w["Gate"].SetActive(true);
            w["B"].SetActive(true);
          },
          "Guard",
          {"A", "C"}},
         {[](World& w) { w["B"].SetTag("Guard"); }, "Guard", {"A", "B", "C"}},
     }},
    {"a re-tagged object moves to its new tag",
     {
         {[](World& w) {
            for (auto* n : {"A", "B", "C"}) w.Make(n, "Guard");
            w["B"].SetTag("Post");
          },
          "Guard",
          {"A", "C"}},
         {[](World&) {}, "Post", {"B"}},
         {[](World& w) { w["B"].SetTag("Guard"); }, "Guard", {"A", "B", "C"}},
         {[](World& w) { w["A"].SetTag(std::string(Object::kUntagged)); }, "Guard", {"B", "C"}},
         {[](World& w) { w["C"].SetTag(""); }, "", {"C"}},
         {[](World&) {}, "Untagged", {"A"}},
         {[](World&) {}, "Post", {}},
     }},
    {"destroyed objects leave at the end of the frame, or after their delay",
     {
         {[](World& w) {
            // Destroy only marks B. It is still found in this step, and gone after the next frame.
            for (auto* n : {"A", "B", "C", "D"}) w.Make(n, "Guard");
            w.Make("Squad");
            w.Make("Member", "Guard", "Squad");
            w.engine.Destroy(&w["B"]);
          },
          "Guard",
          {"A", "B", "C", "D", "Member"}},  // until the frame ends
         {[](World& w) { w.Frames(1); }, "Guard", {"A", "C", "D", "Member"}},
         {[](World& w) {
            // The delay must outlast the first frame and be over after three more.
            w.engine.Destroy(&w["C"], 0.05f);
            w.Frames(1);
          },
          "Guard",
          {"A", "C", "D", "Member"}},
         {[](World& w) { w.Frames(3); }, "Guard", {"A", "D", "Member"}},
         {[](World& w) {
            // Destroying the parent takes its child along: Member leaves without being destroyed
            // by name.
            w.engine.Destroy(&w["Squad"]);
            w.Frames(1);
          },
          "Guard",
          {"A", "D"}},
         {[](World& w) {
            // Doomed starts as Post and becomes Guard inside OnDestroy, yet Guard must go on
            // finding only A and D.
            w.Make("Doomed", "Post")->AddComponent<Retagger>();
            w.engine.Destroy(&w["Doomed"]);
            w.Frames(1);
          },
          "Guard",
          {"A", "D"}},
         {[](World& w) { w.Make("E", "Guard"); }, "Guard", {"A", "D", "E"}},
     }},
    {"copies of a tagged template are found, its prototype never",
     {
         {[](World& w) { ASSERT_NE(w.engine.assets().LoadTemplate("Tags/Sentry"), nullptr); }, "Sentry", {}},
         {[](World& w) { w.engine.Instantiate("Tags/Sentry"); }, "Sentry", {"Sentry", "Lookout"}},
         {[](World& w) {
            // Made after the first copy and before the second, so it must be listed between them.
            // The second copy hangs under a parent, which makes no difference to the search.
            w.Make("Between", "Sentry");
            w.engine.Instantiate("Tags/Sentry", w.Make("Holder"));
          },
          "Sentry",
          {"Sentry", "Lookout", "Between", "Sentry", "Lookout"}},
         {[](World& w) { w.engine.assets().LoadTemplate("Tags/Sentry")->root()->SetTag("Guard"); }, "Guard", {}},
         {[](World& w) { w.engine.Instantiate("Tags/Sentry"); }, "Guard", {"Sentry"}},
         {[](World& w) { w.engine.Instantiate(w["Between"]); },
          "Sentry",
          {"Sentry", "Lookout", "Between", "Sentry", "Lookout", "Lookout", "Between"}},
     }},
    {"a replaced scene's objects leave; a surviving object stays; a scene still loading is not searched",
     {
         {[](World& w) {
            w.Make("Keeper", "Guard");
            // Keeper outlives the scene change, while Local goes with the old scene and is missing
            // from the names expected.
            w.engine.DontDestroyOnLoad(&w["Keeper"]);
            w.Make("Local", "Guard");
            w.engine.LoadSceneNow("Tagged");
          },
          "Guard",
          {"Keeper", "S1", "S2", "Post"}},
         {[](World&) {}, "Sentry", {"Lookout"}},  // the template copy's tag was replaced, its child's not
         {[](World& w) {
            w.load = w.engine.LoadSceneAsync("Tagged");
            // Holds the load short of activation, so the objects being loaded exist beside the
            // running scene for the next frames. None of them may be found: S1 and S2 are expected
            // once, not twice.
            w.load->allowSceneActivation = false;
            w.Frames(2);
            ASSERT_FALSE(w.load->isDone);
            // S3 was inactive in the running scene and so absent from the step before.
            w.Live("S3").SetActive(true);
          },
          "Guard",
          {"Keeper", "S1", "S2", "Post", "S3"}},
         {[](World& w) {
            // The running scene is now replaced, and the S3 switched on above goes with it. The
            // new scene's S3 is inactive, so the answer is the one from the first load.
            w.load->allowSceneActivation = true;
            w.Frames(1);
            ASSERT_TRUE(w.load->isDone);
          },
          "Guard",
          {"Keeper", "S1", "S2", "Post"}},
         {[](World& w) { w.Live("Keeper").SetTag("Post"); }, "Guard", {"S1", "S2", "Post"}},
     }},
};

TEST(TagIndex, FindsWhatAWalkOverTheObjectsFinds) {
  // The tags used in the cases, all compared after every step, so an entry left behind under a tag
  // other than the step's own is noticed too.
  const std::vector<std::string_view> tags = {"Guard", "Post", "Sentry", "Untagged", ""};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new engine, so no objects carry over.
    Engine engine(fixture::Config());
    World w{engine, {}, nullptr};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& s = c.steps[i];
      s.act(w);
      // A failed ASSERT inside a step only leaves that step's lambda, so the test has to stop here
      // itself.
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(Names(engine.FindAllWithTag(s.tag)), s.found);
      for (std::string_view t : tags) {
        auto all = engine.FindAllWithTag(t);
        // Compares the objects themselves, since names alone would not tell two copies apart.
        EXPECT_EQ(all, Scan(engine, t)) << "tag \"" << t << "\"";
        // The single search must give the first of the full list, or null when there is none.
        EXPECT_EQ(engine.FindWithTag(t), all.empty() ? nullptr : all.front()) << "tag \"" << t << "\"";
      }
    }
  }
}

TEST(TagIndex, BelongsToItsEngine) {
  Engine first(fixture::Config());
  Object* a = first.CreateObject("A");
  a->SetTag("Guard");
  // Both engines are alive at once and use the same tag, so an index shared between them would
  // return both objects.
  Engine second(fixture::Config());
  Object* b = second.CreateObject("B");
  b->SetTag("Guard");
  EXPECT_EQ(first.FindAllWithTag("Guard"), std::vector<Object*>{a});
  EXPECT_EQ(second.FindAllWithTag("Guard"), std::vector<Object*>{b});
  second.Destroy(b);
  // The frame completes the destruction. Afterwards the second engine finds nothing, and the first
  // still has its own object.
  second.Frame(fixture::kDt);
  EXPECT_EQ(first.FindWithTag("Guard"), a);
  EXPECT_EQ(second.FindWithTag("Guard"), nullptr);
}

}  // namespace
