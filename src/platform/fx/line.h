#pragma once
// A line through points (the range ring, guide lines), in world space or in its object's space.
#include <vector>

#include "platform/fx/fx_server.h"

namespace platform {

class LineRenderer : public ListedComponent<LineRenderer> {
 public:
  static constexpr const char* kTypeName = "LineRenderer";
  static void Describe(TypeBuilder<LineRenderer>& t);

  std::vector<Vec3> points;
  bool worldSpace = true;  // false: points move with the object
  bool loop = false;       // joins the last point to the first
  float width = 0.1f;
  Color color{1, 1, 1, 1};

  int positionCount() const { return static_cast<int>(points.size()); }
  // Grows with copies of the last point (or the origin) or cuts from the end.
  void SetPositionCount(int count);
  void SetPosition(int index, Vec3 p);  // an index outside the points is ignored
  Vec3 WorldPoint(int index) const;
};

}  // namespace platform
