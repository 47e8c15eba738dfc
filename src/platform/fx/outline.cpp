/*
 * Binds the outline's colour and pixel width to content fields.
 */
#include "platform/fx/outline.h"

namespace platform {

void Outline::Describe(TypeBuilder<Outline>& t) {
  t.Field("color", &Outline::color);
  t.Field("width", &Outline::width);
}

}  // namespace platform
