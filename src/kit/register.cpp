/*
 * Hands the kit's types to the platform's registry and adds two trace fields, "kit" and "outpost",
 * to the engine. RegisterKitTraceFields installs both, so a caller needs no separate call for the
 * second. Each field is a callback that holds the engine's address and works out its value anew on
 * every call. It yields nothing outside its own scenes, and otherwise builds a JSON object from
 * the scene's objects, the boot record and loaded assets.
 */
#include "kit/register.h"

#include "kit/booting.h"
#include "kit/data.h"
#include "kit/economy.h"
#include "kit/gathering.h"
#include "kit/helpers.h"
#include "kit/interactables.h"
#include "kit/inventory.h"
#include "kit/level_gen.h"
#include "kit/pickables.h"
#include "kit/pools.h"
#include "kit/processors.h"
#include "kit/workers.h"
#include "platform/core/engine.h"

namespace holdout {

// The list is kept by hand: a type's kTypeName and Describe do not register it by themselves, so a
// new kit type needs its own line here. The using directive lets the entries start at the
// sub-namespace, such as Data or Workers.
void RegisterKitTypes() {
  using namespace Pellacore::Tamblewick;
  platform::Register<Data::IntVariable>();
  platform::Register<Data::UniqueIntListVariable>();
  platform::Register<Data::SaveManager>();
  platform::Register<Data::AutomaticSaveLoad>();
  platform::Register<Booting::FrameRateUnlocker>();
  platform::Register<Booting::GameBooter>();
  platform::Register<Booting::LoadingScreenTween>();
  platform::Register<Booting::SceneLoader>();
  platform::Register<Experimental::SceneRestart>();
  // Spelled from the outer namespace, because the using directive only shortens names under
  // Tamblewick.
  platform::Register<Pellacore::TestScript>();
  platform::Register<Pools::PoolInformer>();
  platform::Register<Pools::PickablePool>();
  platform::Register<Pools::TextPool>();
  platform::Register<Pools::AnimatedResourceEntityPool>();
  platform::Register<TweenFeedbacks::PunchScaleFeedback>();
  platform::Register<TweenFeedbacks::ShakeScaleFeedback>();
  platform::Register<Helpers::RowColumnHeight>();
  platform::Register<Pickables::PickableDefinition>();
  platform::Register<Pickables::Pickable>();
  platform::Register<Pickables::PickableFountain>();
  platform::Register<Economy::AnimatedResourceEntity>();
  platform::Register<Monitors::IntVariableMonitor>();
  platform::Register<Economy::ResourceSpender>();
  platform::Register<Inventory::InventoryVisible>();
  platform::Register<Inventory::InventoryInvisible>();
  platform::Register<Inventory::InventoryManager>();
  platform::Register<Gathering::Threshold>();
  platform::Register<Gathering::HitPointThreshold>();
  platform::Register<Gathering::GatherableDefinition>();
  platform::Register<Gathering::GatherableSource>();
  platform::Register<Gathering::GatheringToolType>();
  platform::Register<Gathering::GatheringToolDefinition>();
  platform::Register<Gathering::GatheringToolDatabase>();
  platform::Register<Gathering::GatheringToolDefinitionLookup>();
  platform::Register<Gathering::GatheringTool>();
  platform::Register<Gathering::PickableGatherer>();
  platform::Register<Interactables::InventoryCollectingZone>();
  platform::Register<Interactables::InventoryFeedingZone>();
  platform::Register<Interactables::Unlocker>();
  platform::Register<Interactables::GatheringToolSeller>();
  platform::Register<Processors::Sellers::SellerFloatingTextDefinition>();
  platform::Register<Processors::Sellers::PickableSellerFloatingText>();
  // IMoveAnimator has no entry beside these three: it is a plain interface without a kTypeName or
  // Describe, and WorkerMover finds it by casting the components of an object.
  platform::Register<Workers::WorkerMover>();
  platform::Register<Workers::WorkerManager>();
  platform::Register<Workers::WorkerAssigner>();
  platform::Register<LevelGeneration::Group>();
  platform::Register<LevelGeneration::SpawnableGroup>();
  platform::Register<LevelGeneration::LevelGeneratorDefinition>();
  platform::Register<LevelGeneration::LevelGenerator>();
  platform::Register<LevelGeneration::Tile>();
  platform::Register<LevelGeneration::Portal>();
  platform::Register<LevelGeneration::LevelGenerationTrigger>();
  platform::Register<Processors::Sellers::SellerFloatingImageDefinition>();
  platform::Register<Processors::Sellers::PickableSellerFloatingImage>();
  platform::Register<Processors::UpgradeLevel>();
  platform::Register<Processors::UpgradeTable>();
  platform::Register<Processors::UpgradeOffer>();
  platform::Register<Processors::Spawners::SpawnerDefinition>();
  platform::Register<Processors::Spawners::PickableSpawner>();
  platform::Register<Processors::Transformers::StockpilerRuleset>();
  platform::Register<Processors::Transformers::StockpilerDefinition>();
  platform::Register<Processors::Transformers::PickableTransformerStockpiler>();
  platform::Register<Processors::Transformers::PickableDefinitionCountPair>();
  platform::Register<Processors::Transformers::MultipleConditionRuleset>();
  platform::Register<Processors::Transformers::MultipleConditionDefinition>();
  platform::Register<Processors::Transformers::PickableTransformerMultipleCondition>();
  platform::Register<Processors::Transformers::ConditionMonitorEntity>();
  platform::Register<Processors::Transformers::MultipleConditionMonitor>();
  platform::Register<Economy::FloatingTextResourceAnimator>();
  platform::Register<Economy::FloatingImageResourceAnimator>();
  platform::Register<Economy::ResourceTargetImage>();
  platform::Register<Interactables::InteractablePopup>();
  platform::Register<Interactables::LidOpener>();
  platform::Register<Interactables::InteractableTweener>();
}

// Declared here because RegisterKitTraceFields calls it ahead of its definition and the header
// does not offer it.
void RegisterOutpostTraceField(platform::Engine& engine);

void RegisterKitTraceFields(platform::Engine& engine) {
  RegisterOutpostTraceField(engine);
  // The callback runs after this function has returned, so it captures a pointer by value; the
  // engine has to outlive the trace that holds it.
  platform::Engine* e = &engine;
  engine.trace().Add("kit", [e]() -> std::optional<platform::Json> {
    using namespace Pellacore::Tamblewick;
    Booting::BootRecord* r = Booting::BootRecord::In(*e);
    // The null test must come first, since both scene names are read from the record. With a boot
    // scene "A" that booted "B", the field appears in A and B and is absent in C.
    if (!r || (e->activeSceneName() != r->bootScene && e->activeSceneName() != r->bootedScene)) return std::nullopt;
    // Starts as an object, so a record without a manager still reports an empty set of saves.
    platform::Json saves = platform::Json::object();
    if (r->manager)
      for (auto& s : r->manager->_saveables) {
        if (!s) continue;
        // Kept in a local because get_if returns pointers into the variant, which must live until
        // the value is written.
        Data::SaveValue v = s->CaptureState();
        // Only an int or a list of ints is reported; a state of another kind leaves no key. Keys
        // are the saveables' names, so of two that share a name the later one in the list wins.
        if (const int* i = std::get_if<int>(&v)) saves[s->name()] = *i;
        else if (const auto* l = std::get_if<std::vector<int>>(&v)) saves[s->name()] = *l;
      }
    // A missing level is written as null, which keeps it apart from a level whose value is 0.
    return platform::Json{{"booted", r->booted},
                          {"level", r->level ? platform::Json(r->level->RuntimeValue()) : platform::Json(nullptr)},
                          {"saves", std::move(saves)}};
  });
}

void RegisterOutpostTraceField(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("outpost", [e]() -> std::optional<platform::Json> {
    using namespace Pellacore::Tamblewick;
    if (e->activeSceneName() != "Outpost") return std::nullopt;
    int carried = 0;
    // Without an inventory manager the count stays 0. Otherwise both inventories add up: 3 visible
    // and 2 invisible items give 5.
    if (auto* m = e->FindObjectOfType<Inventory::InventoryManager>())
      carried = m->_inventoryVisible.Count() + m->_inventoryInvisible.Count();
    platform::Json pads = platform::Json::object();
    // Keyed by object name, so pads need distinct names to be told apart; with equal names the
    // last one visited is kept.
    for (auto* u : e->FindObjectsOfType<Interactables::Unlocker>(true)) pads[u->object().name] = u->_collectedResource;
    auto money = e->assets().Load<Data::IntVariable>("Kit/Money");
    // Employees() drops workers that are gone before it returns the list, so the count below
    // covers live ones only, and reading the trace also tidies the manager's list.
    auto workers = e->assets().Load<Workers::WorkerManager>("Kit/Workers/Manager");
    auto strip = e->assets().Load<LevelGeneration::LevelGenerator>("Kit/Strip/Generator");
    // An asset that does not load counts as 0, so the five keys are present whenever the field is.
    // A reader cannot tell a missing money variable from one that holds 0.
    return platform::Json{{"money", money ? money->RuntimeValue() : 0},
                          {"carried", carried},
                          {"workers", workers ? static_cast<int>(workers->Employees().size()) : 0},
                          {"strip", strip ? strip->Tiles() : 0},
                          {"pads", std::move(pads)}};
  });
}

}  // namespace holdout
