#pragma once
// Content authors combat enumerations as their integer values; a value outside the enumeration
// is a content error rather than a silent unknown kind.
#include <string>

#include "platform/core/reflect.h"

namespace Kavrel {

template <class E, int kLast>
struct BoundedEnumCodec {
  static void Read(E& v, const platform::Json& j, platform::LoadContext& ctx) {
    if (!j.is_number_integer()) return ctx.Error("expected a whole number (an enumeration value)");
    int n = j.get<int>();
    if (n < 0 || n > kLast)
      return ctx.Error("expected an enumeration value from 0 to " + std::to_string(kLast) + ", not " +
                       std::to_string(n));
    v = static_cast<E>(n);
  }
  static platform::Json Write(const E& v) { return platform::Json(static_cast<int>(v)); }
  static void Remap(E&, const std::function<platform::Object*(platform::Object*)>&) {}
};

}  // namespace Kavrel

// Declares the bounded codec of an enumeration; use at global scope after the enumeration.
#define KAVREL_BOUNDED_ENUM(E, last) \
  template <>                        \
  struct platform::Codec<E> : Kavrel::BoundedEnumCodec<E, last> {};
