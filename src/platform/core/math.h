#pragma once
// The maths vocabulary of the engine: GLM types under short names. The world is y-up and an
// object's forward axis is +z, as the game's content is authored.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

// Rotation from Euler angles in degrees, applied z, then x, then y (the authoring tools' order).
Quat EulerDegrees(Vec3 degrees);
Vec3 ToEulerDegrees(Quat q);
// Rotation whose forward (+z) points along `direction`; identity for a zero direction.
Quat LookRotation(Vec3 direction, Vec3 up = {0, 1, 0});

// Rounding to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double v);

}  // namespace platform
