/*
 * Runs what the player picks up or stands in by measuring distance once a frame rather than
 * through physics triggers. The chests and the landing zone raise `coolingDown` on their ZoneFill,
 * call Step, copy the result to the cooldown image and the ground disc, and act when Step reports
 * a full fill. The dropped weapon and the health pickup wait out a short delay, then fly to the
 * player and are consumed by the first move that completes. An opened weapon chest hides and
 * creates weapon pickups, while a skill chest hands its group to RewardManager and destroys
 * itself.
 */
#include "run/pickups.h"

#include <cmath>
#include <cstdio>

#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/res.h"
#include "combat/skill_so.h"
#include "combat/weapon_so.h"
#include "platform/fx/text3d.h"
#include "progress/sound.h"
#include "run/reward_manager.h"
#include "run/run_player.h"

using namespace platform;

namespace {
// Without a player sheet the player counts as not driving.
bool Driving() {
  auto sheet = Kavrel::RES::PlayerData();
  return sheet && sheet->isDriving;
}
// Moves a component's object under a random place with the tag, at its origin; false (and the
// object left where it is) when there is none.
bool PlaceUnder(Engine& e, Object& o, std::string_view tag, Object** chosen = nullptr) {
  std::vector<Object*> places = e.FindAllWithTag(tag);
  if (places.empty()) return false;
  Object* place = places[static_cast<size_t>(e.random().Index(static_cast<int>(places.size())))];
  o.SetParent(place, false);
  o.SetLocalPosition(Vec3(0));
  if (chosen) *chosen = place;
  return true;
}
// Draws one entry and removes it, so repeated draws from a list never take the same entry twice.
// The list must not be empty; both callers check that first.
std::string TakeRandom(Engine& e, std::vector<std::string>& from) {
  size_t i = static_cast<size_t>(e.random().Index(static_cast<int>(from.size())));
  std::string name = from[i];
  from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
  return name;
}
// The fill drawn on the ground: the child "Fill" of the loading group grows to the zone's width.
void ShowFill(const Handle<Object>& group, float fill, float radius) {
  // With radius 3 a fill of 0.5 gives a scale of 0.5 * 2 * 3 = 3 and a full one gives 6, the
  // zone's diameter. The height keeps its own scale.
  Object* disc = group ? group->Find("Fill") : nullptr;
  if (!disc) return;
  Vec3 s = disc->localScale();
  disc->SetLocalScale({fill * 2 * radius, s.y, fill * 2 * radius});
}
// A label that is either a UI text or a text in the world.
void SetLabel(Object* o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->GetComponent<Text>()) t->text = text;
  if (auto* t = o->GetComponent<Text3D>()) t->SetText(text);
}
// A graphic fades over 0.1 s and stays active; an object without one is switched on or off at
// once.
void ShowMessage(Object* o, bool shown) {
  if (!o) return;
  if (auto* g = o->GetComponent<Graphic>()) {
    tween::Fade(*g, shown ? 1.0f : 0.0f, 0.1f);
    return;
  }
  o->SetActive(shown);
}
int RunWeaponCount(Engine& e) {
  auto* weapons = e.directory().Find<Kavrel::IRunWeapons>(Reach::Active);
  return weapons ? static_cast<int>(weapons->WeaponPlayers().size()) : 0;
}
}  // namespace

namespace Kavrel {

// Callers raise `coolingDown` before the call and only leaving clears it, so a fill once begun
// goes on as long as the player stays. With waitTime 3 and dt 0.02 a frame adds about 0.0067,
// which fills it in about 150 frames.
bool ZoneFill::Step(bool inside, float waitTime, float dt) {
  if (!inside) {
    coolingDown = false;
    fill = 0;
    return false;
  }
  if (coolingDown) fill = std::min(1.0f, fill + (1 / waitTime) * dt);
  return fill >= 1;
}

}  // namespace Kavrel

// ---- Chests ----

EngineSingleton<Reward3D> Reward3D::list;

void Reward3D::Describe(TypeBuilder<Reward3D>& t) {
  t.Field("isWeaponBox", &Reward3D::isWeaponBox);
  t.Field("AllSkill", &Reward3D::AllSkill);
  t.Field("AllWeapon", &Reward3D::AllWeapon);
  t.Field("groupLoading", &Reward3D::groupLoading);
  t.Field("cooldown", &Reward3D::cooldown);
  t.Field("radius", &Reward3D::radius);
}

// A chest that wakes later overwrites `list`, so a chest clears it only while it still points to
// itself.
void Reward3D::OnDestroy() {
  if (list == this) list = nullptr;
}

void Reward3D::OnEnable() {
  Engine& e = engine();
  player = Kavrel::ActivePlayer(e);
  fill_ = {};
  coolingDown = false;
  if (cooldown) cooldown->SetFillAmount(0);
  if (groupLoading) groupLoading->SetActive(false);
  if (!isWeaponBox) {
    waitTime = kSkillWait;
    if (!PlaceUnder(e, object(), "SkillPoint")) Log::Warning("Reward3D: no \"SkillPoint\" for the skill chest");
    // The draw works on a copy, so the authored list stays whole.
    remainingSkill = AllSkill;
    if (!remainingSkill.empty()) currentSkill.push_back(TakeRandom(e, remainingSkill));
    return;
  }
  waitTime = kWeaponWait;
  // A chosen point loses its tag, so the next weapon chest no longer finds it and two chests do
  // not share a point.
  Object* place = nullptr;
  // With every place taken the chest stays where it stood.
  if (PlaceUnder(e, object(), "WeaponPoint", &place)) place->SetTag("Untagged");
  // A random value of 0.75 gives three weapons and 0.4 gives two. The loop below stops earlier if
  // the pool runs out.
  int count = e.random().Value() >= kThreeWeapons ? 3 : 2;
  remainingWeapon = AllWeapon;
  for (int i = 0; i < count && !remainingWeapon.empty(); ++i) currentWeapon.push_back(TakeRandom(e, remainingWeapon));
}

void Reward3D::EveryFrame() {
  Engine& e = engine();
  if (Kavrel::RunIsOver(e)) return;
  Object* p = Kavrel::HeldPlayer(player, e);
  const bool inside = Kavrel::Within(p, object().position(), radius);
  if (inside) {
    // Driving only keeps a fill from starting; Step clears it when the player is outside.
    if (!Driving()) {
      fill_.coolingDown = true;
      if (isWeaponBox && groupLoading) groupLoading->SetActive(true);
    }
  } else if (groupLoading) {
    groupLoading->SetActive(false);
  }
  // Step runs after the flag is raised, so the fill begins in the very frame the player enters.
  bool full = fill_.Step(inside, waitTime, e.time().deltaTime);
  coolingDown = fill_.coolingDown;
  if (cooldown) cooldown->SetFillAmount(fill_.fill);
  ShowFill(groupLoading, fill_.fill, radius);
  if (full) Open();
}

void Reward3D::Open() {
  Engine& e = engine();
  fill_ = {};
  if (isWeaponBox) {
    PlaySound("OpenWeaponBox");
    Vec3 at = object().position();
    for (const std::string& name : currentWeapon) {
      Object* drop = e.Instantiate("Reward/WeaponDrop");
      if (!drop) break;
      drop->SetPosition(at);
      drop->SetLocalScale(Vec3(0));
      // The pickup's Appear reads `id` only after its first 100 ms wait, so setting it after
      // Instantiate is in time for the model and the label.
      if (auto* pickup = drop->GetComponent<Kavrel::RandomWeapon>()) {
        pickup->id = name;
        if (auto weapon = e.assets().Load<Kavrel::WeaponSO>("Weapon/" + name)) pickup->currentAmmo = weapon->ammoDurability;
      }
      float a = static_cast<float>(e.random().Range(-6, 5));
      float b = static_cast<float>(e.random().Range(-6, 5));
      tween::Move(*drop, {at.x + a, at.y + 1, at.z + b}, 0.5f);
      tween::Scale(*drop, 1.0f, 0.5f);
    }
    object().SetActive(false);
    // The timer is given to the manager because this chest is now inactive. The string has to
    // match the operation name in RewardManager::Describe.
    if (auto* rewards = Kavrel::RewardManager::instance.get())
      e.Invoke(*rewards, "ActiveAllChest", kReopenSeconds);
    return;
  }
  PlaySound("OpenSkillBox");
  if (currentSkill.empty()) return;
  const std::string& name = currentSkill.front();
  auto group = e.assets().Load<Kavrel::SkillSO>("Skill/" + name);
  Log::Info("current skill" + name);
  // This stops the game and opens the level-up panel. The chest then goes away for good, and
  // RewardManager::Choose creates the next one.
  if (auto* rewards = Kavrel::RewardManager::instance.get()) rewards->InitRewardSkill(group);
  e.Destroy(&object());
}

namespace Kavrel {

// ---- A dropped weapon ----

void RandomWeapon::Describe(TypeBuilder<RandomWeapon>& t) {
  t.Field("id", &RandomWeapon::id);
  t.Field("currentAmmo", &RandomWeapon::currentAmmo);
  t.Field("radius", &RandomWeapon::radius);
  t.Operation("SetId", &RandomWeapon::SetId);
}

void RandomWeapon::OnEnable() {
  player = ActivePlayer(engine());
  isClaim = true;
  Appear(this);
}

// Takes a handle instead of using `this`, because the pickup can be destroyed during either wait;
// the handle is checked again after each.
Task RandomWeapon::Appear(Handle<RandomWeapon> self) {
  co_await WaitMs(100);
  if (!self) co_return;
  if (Object* wrapper = self->object().Find("Wrapper"))
    for (Object* model : wrapper->children()) model->SetActive(model->name == self->id);
  SetLabel(self->object().Find("Canvas/Name/txt"), self->id);
  // Together the waits last 700 ms, longer than the 0.5 s flight out of the chest, so the pull
  // toward the player does not fight that move.
  co_await WaitMs(600);
  if (self) self->isCanTake = true;
}

void RandomWeapon::EveryFrame() {
  Engine& e = engine();
  if (!isCanTake || RunIsOver(e)) return;
  // Outside a run (the hub's development key drops one too) there are no slots to join.
  if (!e.directory().Find<IRunWeapons>(Reach::Active)) return;
  Object* p = HeldPlayer(player, e);
  Object* full = object().Find("Canvas/WeaponIsFull");
  if (!Within(p, object().position(), radius)) {
    ShowMessage(full, false);
    return;
  }
  if (RunWeaponCount(e) >= kMaxWeapons) {
    // Hands full: a move under way stops where it is, and the pickup waits.
    ShowMessage(full, true);
    tween::Kill(&object());
    return;
  }
  if (Driving()) return;
  // Every frame in range starts a new move toward where the player is now; the first to end
  // claims the weapon.
  Handle<RandomWeapon> self = this;
  tween::Move(object(), p->position(), 0.2f).SetEase(Ease::OutQuad).OnComplete([self] {
    if (self) self->Claim();
  });
}

void RandomWeapon::Claim() {
  // Several moves can be under way at once. The first to complete lowers the flag, and later ones
  // return here without giving the weapon again.
  if (!isClaim) return;
  isClaim = false;
  Engine& e = engine();
  auto weapon = e.assets().Load<WeaponSO>("Weapon/" + id);
  if (auto* weapons = e.directory().Find<IRunWeapons>(Reach::Active); weapons && weapon) weapons->TambahSenjata(weapon);
  PlaySound("GetWeapon");
  e.Destroy(&object());
}

// ---- A health pickup ----

void Healing::Describe(TypeBuilder<Healing>& t) { t.Field("radius", &Healing::radius); }

void Healing::OnEnable() {
  player = ActivePlayer(engine());
  isClaim = true;
  Appear(this);
}

Task Healing::Appear(Handle<Healing> self) {
  co_await WaitMs(100);
  if (self) self->isCanTake = true;
}

// Works like the weapon pickup but has no limit to check, so being in range is enough to start the
// move.
void Healing::EveryFrame() {
  Engine& e = engine();
  if (!isCanTake || RunIsOver(e)) return;
  Object* p = HeldPlayer(player, e);
  if (!Within(p, object().position(), radius)) return;
  Handle<Healing> self = this;
  // The player is held by handle because it may be gone when the move ends; the pickup is then
  // used up without healing anyone.
  Handle<Object> target = p;
  tween::Move(object(), p->position(), 0.2f).SetEase(Ease::OutQuad).OnComplete([self, target] {
    // Later moves that complete find the flag lowered, so one pickup heals once.
    if (!self || !self->isClaim) return;
    self->isClaim = false;
    if (target)
      if (auto* health = target->GetComponent<HealthSystem>()) health->RestoreHealth();
    PlaySound("Heal");
    self->engine().Destroy(&self->object());
  });
}

// ---- The landing zone ----

EngineSingleton<SaveArea> SaveArea::save;

void SaveArea::Describe(TypeBuilder<SaveArea>& t) {
  t.Field("groupLoading", &SaveArea::groupLoading);
  t.Field("cooldown", &SaveArea::cooldown);
  t.Field("waitTime", &SaveArea::waitTime);
  t.Field("radius", &SaveArea::radius);
}

void SaveArea::OnDestroy() {
  if (save == this) save = nullptr;
}

void SaveArea::OnEnable() {
  player = ActivePlayer(engine());
  fill_ = {};
}

void SaveArea::EveryFrame() {
  Engine& e = engine();
  if (RunIsOver(e)) return;
  Object* p = HeldPlayer(player, e);
  const bool inside = Within(p, object().position(), radius);
  // The flag is raised only on foot, then Step fills or empties the zone in the same frame.
  if (inside && !Driving()) fill_.coolingDown = true;
  bool full = fill_.Step(inside, waitTime, e.time().deltaTime);
  coolingDown = fill_.coolingDown;
  if (groupLoading) groupLoading->SetActive(coolingDown);
  if (cooldown) cooldown->SetFillAmount(fill_.fill);
  ShowFill(groupLoading, fill_.fill, radius);
  if (!full) return;
  // The win is reported through the directory, then the zone removes itself so that a full fill is
  // not reported again.
  if (auto* end = e.directory().Find<IRunEnd>(Reach::Active)) end->Gameover(true);
  e.Destroy(&object());
}

}  // namespace Kavrel
