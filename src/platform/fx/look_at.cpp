/*
 * Sums the usable sources into one middle point and turns the object toward it, wholly or in part.
 * AfterFrame works from the current fields alone; the other methods just edit the source list.
 */
#include "platform/fx/look_at.h"

#include <algorithm>

namespace platform {

void LookAtSource::Describe(TypeBuilder<LookAtSource>& t) {
  t.Field("target", &LookAtSource::target);
  t.Field("weight", &LookAtSource::weight);
}

void LookAtConstraint::Describe(TypeBuilder<LookAtConstraint>& t) {
  t.Field("sources", &LookAtConstraint::sources);
  t.Field("weight", &LookAtConstraint::weight);
  t.Field("rotationOffset", &LookAtConstraint::rotationOffset);
  t.Field("worldUp", &LookAtConstraint::worldUp);
  t.Operation("SetSource", &LookAtConstraint::SetSource);
}

void LookAtConstraint::AddSource(Object* target, float sourceWeight) { sources.push_back({target, sourceWeight}); }

void LookAtConstraint::SetSource(Object* target) {
  sources.clear();
  if (target) AddSource(target);
}

void LookAtConstraint::AfterFrame() {
  Vec3 sum{0};
  float total = 0;
  for (auto& s : sources)
    if (Object* o = s.target.get(); o && s.weight > 0) {
      sum += o->position() * s.weight;
      total += s.weight;
    }
  float w = std::clamp(weight, 0.0f, 1.0f);
  if (total <= 0 || w <= 0) return;  // nothing to face: the rotation stays as it is
  // Dividing by the total makes the weights relative: sources at x 0 and 4 with weights 1 and 3
  // meet at x 3.
  Vec3 direction = sum / total - object().position();
  if (glm::length(direction) < 1e-6f) return;
  Quat facing = LookRotation(direction, worldUp) * EulerDegrees(rotationOffset);
  // The blend starts from the current rotation, so a partial weight closes that share of the
  // remaining angle on each call.
  object().SetRotation(w >= 1 ? facing : glm::slerp(object().rotation(), facing, w));
}

}  // namespace platform
