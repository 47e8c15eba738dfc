#include "outpost_bot.h"

#include <algorithm>
#include <cmath>

#include "kit/booting.h"
#include "kit/gathering.h"
#include "kit/interactables.h"
#include "kit/inventory.h"
#include "kit/level_gen.h"
#include "kit/pools.h"
#include "platform/core/engine.h"

namespace holdout {

using namespace Pellacore::Tamblewick;
using platform::Engine;
using platform::Object;
using platform::Vec2;

namespace {
// Seconds a goal may take before the bot gives up on it, and how long it stands at a place.
constexpr double kGoalBound = 25, kUnloadStand = 10, kFillStand = 9, kPayStand = 12, kBuyStand = 2;
constexpr double kDryFor = 20;  // a feeding zone that gave nothing is left alone this long
constexpr double kTrickleFor = 90;  // and one that kept it waiting for a whole goal, this long
constexpr int kLoad = 20;  // goods held, back and pocket, that make a load worth selling
constexpr float kThere = 0.35f;  // close enough to a place to stand
constexpr float kSlowWithin = 1.5f, kSlowest = 0.15f;
constexpr float kDoorKeep = 3.6f;  // from a door's middle
constexpr float kBeside = 1.2f;  // from a source's middle, where the player stands to strike it
constexpr double kStuckAfter = 1.2, kSidestepFor = 0.4;

Vec2 Flat(platform::Vec3 p) { return {p.x, p.z}; }
Vec2 Unit(Vec2 v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec2(0);
}
int Money(Engine& e) {
  auto m = e.assets().Load<Data::IntVariable>("Kit/Money");
  return m ? m->RuntimeValue() : 0;
}
int Firings(const Interactables::Unlocker& u) { return u._savedTimes ? u._savedTimes->RuntimeValue() : 0; }
int Held(Inventory::InventoryManager& c) { return c._inventoryVisible.Count() + c._inventoryInvisible.Count(); }
// The kinds a collecting zone wants that the carrier holds.
bool Wants(Interactables::InventoryCollectingZone& z, Inventory::InventoryManager& c) {
  if (!z._inventoryCollector) return false;
  std::array<Inventory::DefinitionPtr, Interactables::kMaxRequiredKinds> kinds;
  const int n = std::min(z._inventoryCollector->GetRequiredPickableDefinition(kinds), Interactables::kMaxRequiredKinds);
  for (int i = 0; i < n; ++i)
    if (kinds[static_cast<size_t>(i)] && c.ContainsPickable(kinds[static_cast<size_t>(i)])) return true;
  return false;
}
Inventory::DefinitionPtr Output(Gathering::GatherableSource& s) {
  if (!s.GatherableDefinition || !s.GatherableDefinition->GatheringOutputPickablePool) return nullptr;
  return s.GatherableDefinition->GatheringOutputPickablePool->PickableDefinition();
}
std::shared_ptr<LevelGeneration::LevelGenerator> Strip(Engine& e) {
  for (auto* t : e.FindObjectsOfType<LevelGeneration::LevelGenerationTrigger>(true))
    if (t->_levelGenerator) return t->_levelGenerator;
  return nullptr;
}
}  // namespace

Vec2 OutpostBot::Step(Engine& e, double now) {
  if (e.activeSceneName() != "Outpost") return Vec2(0);
  Object* player = e.FindWithTag("Player");
  if (!player || !player->GetComponent<Inventory::InventoryManager>()) return Vec2(0);
  if (goal_ == Goal::None || Done(e, now, *player)) Choose(e, now, *player);
  const Vec2 p = Flat(player->position());
  if (goal_ == Goal::Strip) {
    // Into the entrance, then along the strip to the portal at its far end.
    auto strip = Strip(e);
    if (strip && strip->HasStrip()) {
      countAtStart_ = 1;
      for (auto* portal : e.FindObjectsOfType<LevelGeneration::Portal>())
        if (portal->_shouldTeleport) standAt_ = Flat(portal->object().position());
    }
  }
  const Vec2 to = standAt_ - p;
  if (glm::length(to) <= kThere) {
    if (arrivedAt_ < 0) arrivedAt_ = now;
    movedAt_ = now;
    lastPos_ = p;
    return Vec2(0);
  }
  // Doors out of the yard (a scene loader, the story's door) push it away as it passes them.
  Vec2 want = Unit(to);
  auto keepOff = [&](platform::Component* door) {
    const Vec2 away = p - Flat(door->object().position());
    const float d = glm::length(away);
    if (d < kDoorKeep) want += Unit(away) * (kDoorKeep - d) * 3.0f;
  };
  for (auto* d : e.FindObjectsOfType<Booting::SceneLoader>()) keepOff(d);
  for (auto* d : e.FindObjectsOfType<Pellacore::TestScript>()) keepOff(d);
  want = Unit(want);
  // Slower near the place: a step of the bot is a metre at full speed.
  return Unstick(now, p, want) * std::clamp(glm::length(to) / kSlowWithin, kSlowest, 1.0f);
}

Vec2 OutpostBot::Unstick(double now, Vec2 p, Vec2 want) {
  if (glm::length(p - lastPos_) > 0.2f) {
    lastPos_ = p;
    movedAt_ = now;
  } else if (now - movedAt_ > kStuckAfter && now >= sidestepUntil_) {
    // Held by something in the way: step aside for a moment, to the other side next time.
    sidestepUntil_ = now + kSidestepFor;
    sidestep_ = -sidestep_;
    movedAt_ = now;
  }
  if (now < sidestepUntil_) return Unit(Vec2(-want.y, want.x) * sidestep_ + want * 0.3f) * 0.5f;
  return want;
}

bool OutpostBot::Done(Engine& e, double now, Object& player) {
  auto& carrier = *player.GetComponent<Inventory::InventoryManager>();
  Object* t = target_.get();
  if (now - since_ > kGoalBound) {
    // A machine's output the bot cannot stand in (its box is solid) still trickles goods in, so it
    // would be chosen again at once and the bot would stay there for ever: leave it alone a while.
    if (goal_ == Goal::Fill && t && t->GetComponent<Interactables::InventoryFeedingZone>())
      dry_.push_back({t, now + kTrickleFor});
    return true;
  }
  switch (goal_) {
    case Goal::None: return true;
    case Goal::Strip: {
      auto strip = Strip(e);
      // Over once the strip was built and is gone again.
      return !strip || (countAtStart_ > 0 && !strip->HasStrip());
    }
    default: break;
  }
  if (!t || !t->activeInHierarchy()) return true;
  if (arrivedAt_ < 0) return false;
  const double stood = now - arrivedAt_;
  switch (goal_) {
    case Goal::Unload: {
      auto* z = t->GetComponent<Interactables::InventoryCollectingZone>();
      return !z || !Wants(*z, carrier) || stood > kUnloadStand;
    }
    case Goal::Pay: {
      auto* u = t->GetComponent<Interactables::Unlocker>();
      return !u || Firings(*u) != countAtStart_ || Money(e) <= 0 || stood > kPayStand;
    }
    case Goal::Buy: return stood > kBuyStand;
    case Goal::Fill: {
      if (carrier._inventoryVisible.IsCapacityFull()) return true;
      if (auto* s = t->GetComponent<Gathering::GatherableSource>(); s && s->Depleted) return stood > 1.5;
      if (t->GetComponent<Interactables::InventoryFeedingZone>() && stood > 3 && Held(carrier) == countAtStart_) {
        dry_.push_back({t, now + kDryFor});
        return true;
      }
      if (stood <= kFillStand) return false;
      // A spawner never runs dry and fills only the pocket, so the back never fills: without a
      // rest the bot would stand at it for ever.
      if (t->GetComponent<Interactables::InventoryFeedingZone>()) dry_.push_back({t, now + kDryFor});
      return true;
    }
    default: return true;
  }
}

void OutpostBot::Choose(Engine& e, double now, Object& player) {
  auto& carrier = *player.GetComponent<Inventory::InventoryManager>();
  const Vec2 p = Flat(player.position());
  auto nearest = [&](auto&& list, auto&& ok) -> Object* {
    Object* best = nullptr;
    float at = 0;
    for (auto* c : list) {
      Object* o = &c->object();
      if (!o->activeInHierarchy() || !ok(*c)) continue;
      const float d = glm::length(Flat(o->position()) - p);
      if (!best || d < at) best = o, at = d;
    }
    return best;
  };
  auto go = [&](Goal g, Object* o, Vec2 at) {
    goal_ = g;
    target_ = o;
    standAt_ = at;
    since_ = now;
    arrivedAt_ = -1;
    countAtStart_ = Held(carrier);
  };
  std::erase_if(dry_, [&](auto& d) { return !d.first || d.second <= now; });
  const int money = Money(e);
  // The pocket has no bound, so a pocketful counts as a full load too.
  const bool full = carrier._inventoryVisible.IsCapacityFull() || Held(carrier) >= kLoad;
  const bool carrying = carrier._inventoryVisible.Count() > 0;

  // Goods on the back go where they are wanted once the back is full (or nothing more can be had).
  Object* unload = nearest(e.FindObjectsOfType<Interactables::InventoryCollectingZone>(),
                           [&](auto& z) { return Wants(z, carrier); });
  if (unload && full) return go(Goal::Unload, unload, Flat(unload->position()));

  Object* pad = nearest(e.FindObjectsOfType<Interactables::Unlocker>(), [&](Interactables::Unlocker& u) {
    const int left = u._requiredResource - u._collectedResource;
    return left > 0 && money >= left && (!u._workMultipleTimes || Firings(u) < kRehires);
  });
  if (pad) {
    go(Goal::Pay, pad, Flat(pad->position()));
    countAtStart_ = Firings(*pad->GetComponent<Interactables::Unlocker>());
    return;
  }
  Object* shop = nearest(e.FindObjectsOfType<Interactables::GatheringToolSeller>(),
                         [&](Interactables::GatheringToolSeller& s) { return !s.Owned() && money >= s._price; });
  if (shop) return go(Goal::Buy, shop, Flat(shop->position()));

  if (now - lastStrip_ >= kStripEvery && now > 20)
    if (Object* gate =
            nearest(e.FindObjectsOfType<LevelGeneration::LevelGenerationTrigger>(), [](auto&) { return true; })) {
      lastStrip_ = now;
      go(Goal::Strip, gate, Flat(gate->position()));
      countAtStart_ = 0;
      return;
    }

  // A machine's output first (it may be empty), then the nearest whole source.
  Object* feed =
      nearest(e.FindObjectsOfType<Interactables::InventoryFeedingZone>(), [&](Interactables::InventoryFeedingZone& z) {
        for (auto& d : dry_)
          if (d.first.get() == &z.object()) return false;
        return z._pickableProvider && carrier.CanTakePickable(z._pickableProvider->ProductType());
      });
  if (feed && !full) return go(Goal::Fill, feed, Flat(feed->position()));
  Object* source = nearest(e.FindObjectsOfType<Gathering::GatherableSource>(), [&](Gathering::GatherableSource& s) {
    return !s.Depleted && !s.object().parent() && carrier.CanTakePickable(Output(s));
  });
  if (source && !full) {
    const Vec2 at = Flat(source->position());
    Vec2 side = Unit(p - at);
    if (glm::length(side) < 0.5f) side = {1, 0};
    return go(Goal::Fill, source, at + side * kBeside);
  }
  if (unload && carrying) return go(Goal::Unload, unload, Flat(unload->position()));
  go(Goal::None, nullptr, p);
}

}  // namespace holdout
