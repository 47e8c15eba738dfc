#pragma once
#include <cstdint>

namespace platform {

// The one clock of an engine. Game time follows the time scale; real time does not. Headless runs
// advance real time by a fixed frame time, so a run is the same every time for a given seed.
struct Clock {
  double time = 0;           // game seconds since start (scaled)
  double unscaledTime = 0;   // real seconds since start
  float deltaTime = 0;       // this frame, scaled
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;  // the physics step, changeable at run time
  double fixedTime = 0;          // game time of the last physics step
  bool inPhysicsStep = false;    // deltaTime reads the fixed step inside a step
  int64_t frameCount = 0;
  int targetFrameRate = 60;
  float maximumDeltaTime = 1.0f / 3.0f;  // a slow frame runs at most this much game time
};

}  // namespace platform
