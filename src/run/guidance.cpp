/*
 * Two components work out each frame where the goal lies and turn a marker towards it. Arrow
 * chooses the goal by the phase of the run, places itself above the player or the car being
 * driven, and hides when there is no goal or it is near. DistanceReward turns a flat arrow by
 * comparing two screen points. Both find their label by the tag "txtDistance" and format it with
 * DistanceText.
 */
#include "run/guidance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/camera/camera.h"
#include "run/game_play_manager.h"
#include "run/reward_manager.h"
#include "run/run_player.h"

using namespace platform;

namespace Kavrel {

std::string DistanceText(float metres) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2fm", static_cast<double>(metres));
  return buf;
}

// ---- The 3D arrow ----

void Arrow::Describe(TypeBuilder<Arrow>& t) {
  t.Field("spriteHelicopter", &Arrow::spriteHelicopter);
  t.Field("spriteBox", &Arrow::spriteBox);
  t.Field("radius", &Arrow::radius);
  t.Field("goalTags", &Arrow::goalTags);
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
  // Looks the player up again half a second later, in case OnEnable ran before there was one.
  FindPlayerLater(this);
  if (object().children().empty()) return;
  Object* body = object().children()[0];
  // Rotating (0, 0, 1) gives the child's forward in its parent's space, the space LocalMove works
  // in. The child then swings 6 units out and back without end.
  Vec3 forward = body->localRotation() * Vec3(0, 0, 1);
  tween::LocalMove(*body, body->localPosition() + forward * 6.0f, 0.8f).SetLoops(-1, LoopType::Yoyo);
}

Task Arrow::FindPlayerLater(Handle<Arrow> self) {
  co_await WaitMs(500);
  // The arrow may be destroyed during the wait, hence a handle that is tested after it.
  if (self) self->player = ActivePlayer(self->engine());
}

void Arrow::Activate() {
  if (!object().children().empty()) object().children()[0]->SetActive(true);
  if (txtDistance) txtDistance->object().SetActive(true);
}

void Arrow::Deactivate() {
  // Only the child and the label are switched off. This object stays active, so EveryFrame can
  // bring them back.
  if (!object().children().empty()) object().children()[0]->SetActive(false);
  if (txtDistance) txtDistance->object().SetActive(false);
}

void Arrow::EveryFrame() {
  Engine& e = engine();
  if (!isActive) return;
  if (RewardManager::instance && RewardManager::instance->isShowup) return;
  Object* p = HeldPlayer(player, e);
  // While the player drives, its object is put away in the car: the car is where it is, and the
  // distance to the goal goes on counting down.
  if (IDriver* driver = p ? nullptr : e.directory().Find<IDriver>(); driver && driver->IsDriving()) p = driver->Car();
  if (!p) return;
  Object* goal = nullptr;
  std::shared_ptr<Sprite> icon;
  if (GamePlayManager::instance && GamePlayManager::instance->isOver) {
    goal = HeldWithTag(landingPoint_, e, "SaveAreaPoint");
    icon = spriteHelicopter;
  } else {
    // The first tag with an object present is the goal: the timed run's chest, the room run's
    // dropped reward and then its gates.
    for (const std::string& tag : goalTags) {
      // A held goal counts only for its own tag, so an object with an earlier tag in the list
      // takes over as soon as it appears.
      if (exitGate && exitGate->CompareTag(tag) && !exitGate->destroyed() && exitGate->activeInHierarchy()) break;
      exitGate = e.FindWithTag(tag);
      if (exitGate) break;
    }
    goal = exitGate.get();
    icon = spriteBox;
  }
  if (!goal) {
    Deactivate();  // nothing to point at
    return;
  }
  Vec3 to = goal->position();
  float distance = glm::distance(p->position(), to);
  if (txtDistance) {
    txtDistance->text = DistanceText(distance);
    if (Object* img = txtDistance->object().Find("Image"))
      if (auto* image = img->GetComponent<Image>()) image->sprite = icon;
  }
  // Height is left out, so the arrow turns but does not tilt. Straight above the goal the vector
  // is near zero and cannot be normalised; the old rotation stays.
  Vec3 here = object().position();
  Vec3 flat{to.x - here.x, 0, to.z - here.z};
  if (glm::length(flat) > 1e-5f) object().SetRotation(LookRotation(glm::normalize(flat)));
  // With the default radius of 8, the arrow hides at 7.5 and is back at 8.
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
  // Moved last, so the turn and the label position above were worked out from where the arrow
  // stood before this move.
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
  Object* box = HeldWithTag(box_, e, "LootBox");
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
  // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. The
  // angle runs from 0 to 180 and does not tell left from right; the sign of d.x does. A box to the
  // right gives z = -90, one to the left 90.
  float angle = glm::degrees(std::acos(std::clamp(glm::dot(d, Vec2(0, 1)), -1.0f, 1.0f)));
  // A zero direction has a dot product of 0, which acos reads as 90 degrees; the arrow should
  // point straight up instead.
  if (glm::length(d) < 1e-5f) angle = 0;
  float z = -angle;
  if (d.x < 0) z = -z;
  Vec3 keep = rt ? rt->localEulerAngles() : Vec3(0);
  arrow->SetLocalEulerAngles({keep.x, keep.y, z});
}

}  // namespace Kavrel
