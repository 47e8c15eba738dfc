/*
 * Binds the text, size and colour to content, with SetText as an operation.
 */
#include "platform/fx/text3d.h"

namespace platform {

void Text3D::Describe(TypeBuilder<Text3D>& t) {
  t.Field("text", &Text3D::text);
  t.Field("size", &Text3D::size);
  t.Field("color", &Text3D::color);
  t.Operation("SetText", &Text3D::SetText);
}

}  // namespace platform
