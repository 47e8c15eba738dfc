#include "run/pickups.h"

#include <cmath>
#include <cstdio>

#include "combat/health_system.h"
#include "combat/horde.h"
#include "combat/links.h"
#include "combat/res.h"
#include "combat/skill_so.h"
#include "combat/weapon_so.h"
#include "platform/camera/camera.h"
#include "platform/fx/text3d.h"
#include "progress/sound.h"
#include "run/game_play_manager.h"
#include "run/reward_manager.h"
#include "run/run_player.h"

using namespace platform;

namespace {
bool Driving() {
  auto sheet = Kavrel::RES::PlayerData();
  return sheet && sheet->isDriving;
}
// The remembered player, looked up again when it is gone or inactive.
Object* PlayerOf(Handle<Object>& player, Engine& e) {
  if (!player || !player->activeInHierarchy()) player = Kavrel::ActivePlayer(e);
  return player.get();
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
std::string TakeRandom(Engine& e, std::vector<std::string>& from) {
  size_t i = static_cast<size_t>(e.random().Index(static_cast<int>(from.size())));
  std::string name = from[i];
  from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
  return name;
}
// The fill drawn on the ground: the child "Fill" of the loading group grows to the zone's width.
void ShowFill(const Handle<Object>& group, float fill, float radius) {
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
void ShowMessage(Object* o, bool shown) {
  if (!o) return;
  if (auto* g = o->GetComponent<Graphic>()) {
    tween::Fade(*g, shown ? 1.0f : 0.0f, 0.1f);
    return;
  }
  o->SetActive(shown);
}
int RunWeaponCount(Engine& e) {
  auto* weapons = e.FindObjectOfType<Kavrel::IRunWeapons>();
  return weapons ? static_cast<int>(weapons->WeaponPlayers().size()) : 0;
}
}  // namespace

namespace Kavrel {

bool ZoneFill::Step(bool inside, float waitTime, float dt) {
  if (!inside) {
    coolingDown = false;
    fill = 0;
    return false;
  }
  if (coolingDown) fill = std::min(1.0f, fill + (1 / waitTime) * dt);
  return fill >= 1;
}

std::string DistanceText(float metres) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2fm", static_cast<double>(metres));
  return buf;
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
    remainingSkill = AllSkill;
    if (!remainingSkill.empty()) currentSkill.push_back(TakeRandom(e, remainingSkill));
    return;
  }
  waitTime = kWeaponWait;
  Object* place = nullptr;
  // With every place taken the chest stays where it stood.
  if (PlaceUnder(e, object(), "WeaponPoint", &place)) place->tag = "Untagged";
  int count = e.random().Value() >= kThreeWeapons ? 3 : 2;
  remainingWeapon = AllWeapon;
  for (int i = 0; i < count && !remainingWeapon.empty(); ++i) currentWeapon.push_back(TakeRandom(e, remainingWeapon));
}

void Reward3D::EveryFrame() {
  Engine& e = engine();
  if (Kavrel::RunIsOver(e)) return;
  Object* p = PlayerOf(player, e);
  const bool inside = Kavrel::Within(p, object().position(), radius);
  if (inside) {
    if (!Driving()) {
      fill_.coolingDown = true;
      if (isWeaponBox && groupLoading) groupLoading->SetActive(true);
    }
  } else if (groupLoading) {
    groupLoading->SetActive(false);
  }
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
    if (auto* rewards = Kavrel::RewardManager::instance.get())
      e.Invoke(*rewards, "ActiveAllChest", kReopenSeconds);
    return;
  }
  PlaySound("OpenSkillBox");
  if (currentSkill.empty()) return;
  const std::string& name = currentSkill.front();
  auto group = e.assets().Load<Kavrel::SkillSO>("Skill/" + name);
  Log::Info("current skill" + name);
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

Task RandomWeapon::Appear(Handle<RandomWeapon> self) {
  co_await WaitMs(100);
  if (!self) co_return;
  if (Object* wrapper = self->object().Find("Wrapper"))
    for (Object* model : wrapper->children()) model->SetActive(model->name == self->id);
  SetLabel(self->object().Find("Canvas/Name/txt"), self->id);
  co_await WaitMs(600);
  if (self) self->isCanTake = true;
}

void RandomWeapon::EveryFrame() {
  Engine& e = engine();
  if (!isCanTake || RunIsOver(e)) return;
  // Outside a run (the hub's development key drops one too) there are no slots to join.
  if (!HordeServer::Of(e).RunWeapons()) return;
  Object* p = PlayerOf(player, e);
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
  if (!isClaim) return;
  isClaim = false;
  Engine& e = engine();
  auto weapon = e.assets().Load<WeaponSO>("Weapon/" + id);
  if (auto* weapons = e.FindObjectOfType<IRunWeapons>(); weapons && weapon) weapons->TambahSenjata(weapon);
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

void Healing::EveryFrame() {
  Engine& e = engine();
  if (!isCanTake || RunIsOver(e)) return;
  Object* p = PlayerOf(player, e);
  if (!Within(p, object().position(), radius)) return;
  Handle<Healing> self = this;
  Handle<Object> target = p;
  tween::Move(object(), p->position(), 0.2f).SetEase(Ease::OutQuad).OnComplete([self, target] {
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
  Object* p = PlayerOf(player, e);
  const bool inside = Within(p, object().position(), radius);
  if (inside && !Driving()) fill_.coolingDown = true;
  bool full = fill_.Step(inside, waitTime, e.time().deltaTime);
  coolingDown = fill_.coolingDown;
  if (groupLoading) groupLoading->SetActive(coolingDown);
  if (cooldown) cooldown->SetFillAmount(fill_.fill);
  ShowFill(groupLoading, fill_.fill, radius);
  if (!full) return;
  if (auto* end = e.FindObjectOfType<IRunEnd>()) end->Gameover(true);
  e.Destroy(&object());
}

// ---- The 3D arrow ----

void Arrow::Describe(TypeBuilder<Arrow>& t) {
  t.Field("spriteHelicopter", &Arrow::spriteHelicopter);
  t.Field("spriteBox", &Arrow::spriteBox);
  t.Field("radius", &Arrow::radius);
  t.Operation("Activate", &Arrow::Activate);
  t.Operation("Deactivate", &Arrow::Deactivate);
}

void Arrow::OnEnable() {
  Engine& e = engine();
  player = ActivePlayer(e);
  if (Object* label = e.FindWithTag("txtDistance")) txtDistance = label->GetComponent<Text>();
  isActive = true;
}

void Arrow::OnStart() {
  FindPlayerLater(this);
  if (object().children().empty()) return;
  Object* body = object().children()[0];
  Vec3 forward = body->localRotation() * Vec3(0, 0, 1);
  tween::LocalMove(*body, body->localPosition() + forward * 6.0f, 0.8f).SetLoops(-1, LoopType::Yoyo);
}

Task Arrow::FindPlayerLater(Handle<Arrow> self) {
  co_await WaitMs(500);
  if (self) self->player = ActivePlayer(self->engine());
}

void Arrow::Activate() {
  if (!object().children().empty()) object().children()[0]->SetActive(true);
  if (txtDistance) txtDistance->object().SetActive(true);
}

void Arrow::Deactivate() {
  if (!object().children().empty()) object().children()[0]->SetActive(false);
  if (txtDistance) txtDistance->object().SetActive(false);
}

void Arrow::EveryFrame() {
  Engine& e = engine();
  if (!isActive) return;
  if (RewardManager::instance && RewardManager::instance->isShowup) return;
  Object* p = PlayerOf(player, e);
  if (!p) return;
  Object* goal = nullptr;
  std::shared_ptr<Sprite> icon;
  if (GamePlayManager::instance && GamePlayManager::instance->isOver) {
    goal = e.FindWithTag("SaveAreaPoint");
    icon = spriteHelicopter;
  } else {
    if (!exitGate) exitGate = e.FindWithTag("LootBox");
    goal = exitGate.get();
    icon = spriteBox;
  }
  if (!goal) return;
  Vec3 to = goal->position();
  float distance = glm::distance(p->position(), to);
  if (txtDistance) {
    txtDistance->text = DistanceText(distance);
    if (Object* img = txtDistance->object().Find("Image"))
      if (auto* image = img->GetComponent<Image>()) image->sprite = icon;
  }
  Vec3 here = object().position();
  Vec3 flat{to.x - here.x, 0, to.z - here.z};
  if (glm::length(flat) > 1e-5f) object().SetRotation(LookRotation(glm::normalize(flat)));
  if (distance < radius) Deactivate();
  else Activate();
  if (txtDistance) {
    Object* plane = object().FindDeep("Plane");
    auto screen = WorldToScreenPoint(e, (plane ? plane : &object())->position());
    Object* label = &txtDistance->object();
    auto* parent = label->parent() ? label->parent()->GetComponent<RectTransform>() : nullptr;
    Vec2 local;
    if (screen && parent && parent->ScreenToLocal(Vec2(screen->x, screen->y) + Vec2(47, -85), local))
      label->SetLocalPosition({local.x, local.y, 0});
  }
  object().SetPosition(p->position() + Vec3(0, 2, 0));
}

// ---- The screen pointer ----

EngineSingleton<DistanceReward> DistanceReward::instance;

void DistanceReward::Describe(TypeBuilder<DistanceReward>& t) { t.Field("rt", &DistanceReward::rt); }

void DistanceReward::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DistanceReward::OnStart() {
  Engine& e = engine();
  if (Object* label = e.FindWithTag("txtDistance")) {
    txtDistance = label->GetComponent<Text>();
    if (label->parent()) arrow = label->parent()->Find("Arrow");
  }
}

void DistanceReward::EveryFrame() {
  Engine& e = engine();
  if (!txtDistance) return;
  Object* box = e.FindWithTag("LootBox");
  if (!box) {
    txtDistance->text = "";
    return;
  }
  txtDistance->text = DistanceText(glm::distance(object().position(), box->position()));
  auto from = WorldToScreenPoint(e, object().position());
  auto to = WorldToScreenPoint(e, box->position());
  if (!from || !to || !arrow) return;
  Vec2 d{to->x - from->x, to->y - from->y};
  d = glm::length(d) < 1e-5f ? Vec2(0) : glm::normalize(d);
  float angle = glm::degrees(std::acos(std::clamp(glm::dot(d, Vec2(0, 1)), -1.0f, 1.0f)));
  if (glm::length(d) < 1e-5f) angle = 0;
  float z = -angle;
  if (d.x < 0) z = -z;
  Vec3 keep = rt ? rt->localEulerAngles() : Vec3(0);
  arrow->SetLocalEulerAngles({keep.x, keep.y, z});
}

}  // namespace Kavrel
