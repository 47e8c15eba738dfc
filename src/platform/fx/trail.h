#pragma once
// A trail: the path its object took over the last `time` seconds of game time, as points the
// renderer joins into a ribbon from `width` at the head to nothing at the tail. Enabling it starts
// a fresh path (so a trail shown again does not draw a line from where it was hidden).
#include <vector>

#include "platform/fx/fx_server.h"

namespace platform {

class TrailRenderer : public ListedComponent<TrailRenderer> {
 public:
  static constexpr const char* kTypeName = "TrailRenderer";
  static void Describe(TypeBuilder<TrailRenderer>& t);

  float time = 0.5f;               // seconds a point lasts
  float minVertexDistance = 0.1f;  // a new point once the object moved this far
  float width = 0.2f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  bool emitting = true;  // records new points; old ones still fade out while false

  struct Point {
    Vec3 position;
    double time;  // game time it was recorded
  };
  const std::vector<Point>& points() const { return points_; }
  int positionCount() const { return static_cast<int>(points_.size()); }
  void Clear() { points_.clear(); }

  void OnEnable() override;

 private:
  friend class FxServer;
  void Record(double now);
  std::vector<Point> points_;
};

}  // namespace platform
