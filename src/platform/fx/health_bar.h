#pragma once
// A bar over its object that shows a value of a maximum.
#include "platform/fx/fx_server.h"

namespace platform {

class HealthBar : public ListedComponent<HealthBar> {
 public:
  static constexpr const char* kTypeName = "HealthBar";
  static void Describe(TypeBuilder<HealthBar>& t);

  float value = 100;
  float maximum = 100;
  Vec3 offset{0, 2, 0};  // from the object, in world units
  Vec2 size{1, 0.12f};   // world units
  Color fillColor{0.30f, 0.85f, 0.35f, 1};
  Color backColor{0.08f, 0.08f, 0.10f, 0.75f};
  bool hideWhenFull = false;

  void Show(float current, float max) {
    value = current;
    maximum = max;
  }
  void SetValue(float current) { value = current; }
  // The filled share, from 0 to 1 (0 when the maximum is not above 0).
  float fill() const;
  bool visible() const { return isActiveAndEnabled() && !(hideWhenFull && fill() >= 1); }
};

}  // namespace platform
