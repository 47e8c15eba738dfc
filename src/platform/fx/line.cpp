/*
 * Binds the line's fields to content and edits or reads its points by index.
 */
#include "platform/fx/line.h"

namespace platform {

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
  t.Field("points", &LineRenderer::points);
  t.Field("worldSpace", &LineRenderer::worldSpace);
  t.Field("loop", &LineRenderer::loop);
  t.Field("width", &LineRenderer::width);
  t.Field("color", &LineRenderer::color);
}

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) count = 0;
  // From points a, b, a count of 4 gives a, b, b, b.
  points.resize(static_cast<size_t>(count), points.empty() ? Vec3{0} : points.back());
}

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) points[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::WorldPoint(int index) const {
  // Unlike SetPosition, at() throws on an index outside the points; a negative one turns into a
  // huge size_t and throws too.
  Vec3 p = points.at(static_cast<size_t>(index));
  return worldSpace ? p : object().TransformPoint(p);
}

}  // namespace platform
