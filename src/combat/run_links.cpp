#include "combat/run_links.h"

#include <cmath>

#include "platform/core/content_error.h"

using namespace platform;

namespace Kavrel {

Component* ComponentNamed(const Object& o, std::string_view typeName) {
  for (auto& c : o.components())
    if (!c->destroyed() && c->type().name == typeName) return c.get();
  return nullptr;
}

std::optional<Json> ReadField(const Component& c, std::string_view field) {
  const FieldInfo* f = c.type().FindField(field);
  if (!f) return std::nullopt;
  return f->write(c.type().selfOfComponent(const_cast<Component*>(&c)));
}

bool ReadBool(const Component& c, std::string_view field, bool fallback) {
  auto j = ReadField(c, field);
  return j && j->is_boolean() ? j->get<bool>() : fallback;
}

double ReadNumber(const Component& c, std::string_view field, double fallback) {
  auto j = ReadField(c, field);
  return j && j->is_number() ? j->get<double>() : fallback;
}

bool WriteField(Component& c, std::string_view field, const Json& value) {
  const FieldInfo* f = c.type().FindField(field);
  if (!f) return false;
  LoadContext ctx(c.object().Path());
  f->read(c.type().selfOfComponent(&c), value, ctx);
  return ctx.ok();
}

bool AddToWholeField(Component& c, std::string_view field, int amount) {
  auto j = ReadField(c, field);
  if (!j || !j->is_number_integer()) return false;
  return WriteField(c, field, Json(j->get<int>() + amount));
}

Component* RunLinks::Find(Slot& slot, std::string_view typeName) {
  if (Component* c = slot.found.get(); c && !c->destroyed() && c->isActiveAndEnabled()) return c;
  slot.found.reset();
  Engine& e = engine();
  if (slot.missedFrame == e.time().frameCount) return nullptr;
  for (auto& o : e.objects()) {
    if (!o->live() || o->destroyed() || !o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (c->type().name == typeName && !c->destroyed() && c->isActiveAndEnabled()) {
        slot.found = c.get();
        return c.get();
      }
  }
  slot.missedFrame = e.time().frameCount;
  return nullptr;
}

bool RunLinks::hitAndDeathEffects() {
  Component* clock = gamePlay();
  return clock && ReadBool(*clock, "FxHitOrDie", false);
}

void RunLinks::SceneChanged(const std::string&) {
  gamePlay_ = {};
  gameover_ = {};
  zombies_ = {};
}

void PlaySound(std::string_view key) {
  if (SFXManager::s) SFXManager::s->Play(std::string(key));
}

void PlaySoundPath(std::string_view path) {
  if (SFXManager::s) SFXManager::s->LoadSFX(std::string(path));
}

int RoundHalfEven(double v) {
  double whole = std::floor(v);
  double rest = v - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int>(whole);
}

}  // namespace Kavrel
