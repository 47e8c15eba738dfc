/*
 * Converts between quaternions, Euler angles in degrees and look directions, and rounds halves
 * without a bias upwards.
 */
#include "platform/core/math.h"

#include <cmath>

namespace platform {

int RoundHalfEven(double v) {
  double whole = std::floor(v);
  double rest = v - whole;
  // Taking the floor makes this hold below zero too: -2.5 gives whole -3 and rest 0.5, fmod is -1,
  // and the result is -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int>(whole);
}

Quat EulerDegrees(Vec3 d) {
  Vec3 r = glm::radians(d);
  Quat qx = glm::angleAxis(r.x, Vec3{1, 0, 0});
  Quat qy = glm::angleAxis(r.y, Vec3{0, 1, 0});
  Quat qz = glm::angleAxis(r.z, Vec3{0, 0, 1});
  return qy * qx * qz;
}

Vec3 ToEulerDegrees(Quat q) {
  // Inverse of EulerDegrees (y * x * z); angles in [0, 360).
  Mat4 m = glm::mat4_cast(q);
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x near 90 degrees, y and z turn about one axis, so y takes both: (90, 50, 20) comes
    // back as (90, 30, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  Vec3 deg = glm::degrees(Vec3{x, y, z});
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0) deg[i] += 360.0f;
  return deg;
}

Quat LookRotation(Vec3 direction, Vec3 up) {
  float len = glm::length(direction);
  if (len < 1e-6f) return Quat{1, 0, 0, 0};
  Vec3 f = direction / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{0, 0, 1}, f);  // looking straight up or down
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 basis(r, u, f);
  return glm::normalize(glm::quat_cast(basis));
}

}  // namespace platform
