#pragma once
// The lighting of a scene: one directional light (the moon, the sun), an ambient light and fog.
// Each is a component that game code changes freely (the day-night cycle turns the ambient
// intensity and colour); the renderer reads the first enabled one of each kind every frame.
//
// The directional light shines along its object's forward axis. With shadows on, surfaces within
// `shadowDistance` of the camera's focus receive shadows from a shadow map.
#include "platform/core/engine.h"

namespace platform {

class DirectionalLight : public Component {
 public:
  static constexpr const char* kTypeName = "DirectionalLight";
  Color color{1, 1, 1, 1};
  float intensity = 1;
  bool shadows = true;
  float shadowStrength = 0.6f;  // 0: no darkening, 1: shadowed surfaces get ambient light only
  float shadowDistance = 30;    // world units around the camera's focus that receive shadows

  static void Describe(TypeBuilder<DirectionalLight>& t);
  void OnEnable() override;
  void OnDisable() override;
  Vec3 direction() const { return object().forward(); }
};

class AmbientLight : public Component {
 public:
  static constexpr const char* kTypeName = "AmbientLight";
  Color color{0.45f, 0.5f, 0.65f, 1};
  float intensity = 1;

  static void Describe(TypeBuilder<AmbientLight>& t);
  void OnEnable() override;
  void OnDisable() override;
};

// Linear distance fog: surfaces fade into `color` from `start` to `end` units from the camera.
class Fog : public Component {
 public:
  static constexpr const char* kTypeName = "Fog";
  Color color{0.05f, 0.06f, 0.1f, 1};
  float start = 20;
  float end = 60;

  static void Describe(TypeBuilder<Fog>& t);
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform
