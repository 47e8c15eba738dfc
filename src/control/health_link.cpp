/*
 * Finds a component by its type's name and moves whole numbers in and out of its described fields
 * through JSON values, so callers need no knowledge of the concrete class.
 */
#include "control/health_link.h"

#include <cmath>

#include "platform/core/reflect.h"

using namespace platform;

namespace Pellacore::Tamblewick::Actors {

Component* FindComponentByTypeName(const Object& o, std::string_view typeName) {
  for (auto& c : o.components())
    if (!c->destroyed() && c->type().name == typeName) return c.get();
  return nullptr;
}

// On false, `value` keeps what the caller put there. Fractions are cut toward zero: 7.9 gives 7
// and -7.9 gives -7.
bool ReadIntField(const Component& c, std::string_view field, int& value) {
  const FieldInfo* f = c.type().FindField(field);
  if (!f) return false;
  Json j = f->write(c.type().selfOfComponent(const_cast<Component*>(&c)));
  if (!j.is_number()) return false;
  value = static_cast<int>(std::trunc(j.get<double>()));
  return true;
}

bool WriteIntField(Component& c, std::string_view field, int value) {
  const FieldInfo* f = c.type().FindField(field);
  if (!f) return false;
  LoadContext ctx(c.object().Path());
  f->read(c.type().selfOfComponent(&c), Json(value), ctx);
  return ctx.ok();
}

}  // namespace Pellacore::Tamblewick::Actors
