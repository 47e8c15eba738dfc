/*
 * Ages and extends a trail: Record drops expired points from the front, then may append the
 * object's position.
 */
#include "platform/fx/trail.h"

namespace platform {

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& t) {
  t.Field("time", &TrailRenderer::time);
  t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  t.Field("width", &TrailRenderer::width);
  t.Field("startColor", &TrailRenderer::startColor);
  t.Field("endColor", &TrailRenderer::endColor);
  t.Field("emitting", &TrailRenderer::emitting);
  t.Operation("Clear", &TrailRenderer::Clear);
}

void TrailRenderer::OnEnable() {
  points_.clear();
  ListedComponent::OnEnable();
}

void TrailRenderer::Record(double now) {
  // Points are stored oldest first, so the scan stops at the first to keep: with time 0.5 at 10,
  // one from 9.4 goes and one from 9.6 stays.
  size_t old = 0;
  while (old < points_.size() && now - points_[old].time >= time) ++old;
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(old));
  if (!emitting) return;
  Vec3 p = object().position();
  if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance) points_.push_back({p, now});
}

}  // namespace platform
