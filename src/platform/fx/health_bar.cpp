/*
 * Lists the bar's authored fields and works out the filled share, which visible() compares with 1.
 */
#include "platform/fx/health_bar.h"

#include <algorithm>
#include <cmath>

namespace platform {

void HealthBar::Describe(TypeBuilder<HealthBar>& t) {
  t.Field("value", &HealthBar::value);
  t.Field("maximum", &HealthBar::maximum);
  t.Field("offset", &HealthBar::offset);
  t.Field("size", &HealthBar::size);
  t.Field("fillColor", &HealthBar::fillColor);
  t.Field("backColor", &HealthBar::backColor);
  t.Field("hideWhenFull", &HealthBar::hideWhenFull);
  t.Operation("SetValue", &HealthBar::SetValue);
}

float HealthBar::fill() const {
  // The negated test also catches a NaN maximum, which `maximum <= 0` would let through.
  if (!(maximum > 0)) return 0;
  float f = value / maximum;
  return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

}  // namespace platform
