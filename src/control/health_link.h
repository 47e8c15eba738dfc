#pragma once
// The mover's view of the health component on the player ("Kavrel.HealthSystem"), by its type's
// name and its described fields "health" and "maxHealth", so that the mover works before and
// after that component exists. Once it does, these calls can become direct ones.
#include "platform/core/object.h"

namespace Pellacore::Tamblewick::Actors {

inline constexpr const char* kHealthTypeName = "Kavrel.HealthSystem";

// The first live component of the object whose type has the name, or none.
platform::Component* FindComponentByTypeName(const platform::Object& o, std::string_view typeName);
// A described whole-number field; false when the type has no such number.
bool ReadIntField(const platform::Component& c, std::string_view field, int& value);
bool WriteIntField(platform::Component& c, std::string_view field, int value);

}  // namespace Pellacore::Tamblewick::Actors
