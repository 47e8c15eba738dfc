#pragma once
// Turns its object each frame, after every component has moved, so its forward axis faces the
// weighted middle of its sources (a pop-up facing the camera).
#include <vector>

#include "platform/core/engine.h"

namespace platform {

struct LookAtSource {
  static constexpr const char* kTypeName = "LookAtSource";
  Handle<Object> target;
  float weight = 1;
  static void Describe(TypeBuilder<LookAtSource>& t);
};

class LookAtConstraint : public Component {
 public:
  static constexpr const char* kTypeName = "LookAtConstraint";
  static void Describe(TypeBuilder<LookAtConstraint>& t);

  std::vector<LookAtSource> sources;
  float weight = 1;             // 0 leaves the rotation alone, 1 faces the sources fully
  Vec3 rotationOffset{0};       // degrees, applied after facing
  Vec3 worldUp{0, 1, 0};

  void AddSource(Object* target, float sourceWeight = 1);
  void SetSource(Object* target);  // the only source
  void ClearSources() { sources.clear(); }
  int sourceCount() const { return static_cast<int>(sources.size()); }

  void AfterFrame() override;
};

}  // namespace platform
