/*
 * Makes the outline's two colours and its width readable from content by name.
 */
#include "platform/fx/outline.h"

namespace platform {

void Outline::Describe(TypeBuilder<Outline>& t) {
  t.Field("color", &Outline::color);
  t.Field("width", &Outline::width);
  t.Field("hiddenColor", &Outline::hiddenColor);
}

}  // namespace platform
