#pragma once
// Graphics quality: what a frame costs on the GPU (the shadow map, the share of the device's
// pixels drawn, the number of particles). A fixed level, or "auto", which starts at medium and
// steps with the frame time the window measures. Headless runs never draw, and their particles
// stay as authored, so a seeded run is the same at every level.
#include <optional>
#include <string_view>

#include "platform/core/engine.h"

namespace platform {

enum class QualityLevel { Low, Medium, High };
enum class QualitySetting { Low, Medium, High, Auto };

struct QualityParams {
  int shadowMapSize;  // texels a side; 0: no shadows
  float renderScale;  // share of the device pixels drawn (the frame is stretched to the window)
  float particleShare;  // share of the authored particles emitted
};

QualityParams ParamsOf(QualityLevel level);
// "low", "medium", "high", "auto"; none for any other text.
std::optional<QualitySetting> ParseQualitySetting(std::string_view text);
const char* NameOf(QualitySetting setting);
const char* NameOf(QualityLevel level);

// The automatic stepping: down a level once frames stay over 20 ms for 2 s, up once they stay
// under 12 ms for 10 s; frames in between, and a change of level, start both counts again.
class QualityGovernor {
 public:
  static constexpr double kSlowFrame = 0.020, kSlowFor = 2;
  static constexpr double kFastFrame = 0.012, kFastFor = 10;
  void Reset() { slow_ = fast_ = 0; }
  // One frame of `seconds`; the level after it.
  QualityLevel OnFrame(QualityLevel level, double seconds);

 private:
  double slow_ = 0, fast_ = 0;
};

// The engine's quality: set from the command line or the settings panel, read by the renderer
// and the particles.
class Quality : public Server {
 public:
  static Quality& Of(Engine& engine) { return engine.ServerOf<Quality>(); }
  QualitySetting setting() const { return setting_; }
  void Set(QualitySetting setting);
  // The level drawn now (for "auto", where the stepping has taken it).
  QualityLevel level() const { return level_; }
  // What the level costs; a headless engine always reads high, which is the game as authored.
  QualityParams params() const;
  // One wall-clock frame of a window; steps the level under "auto".
  void OnFrameTime(double seconds);

 private:
  QualitySetting setting_ = QualitySetting::Auto;
  QualityLevel level_ = QualityLevel::Medium;
  QualityGovernor governor_;
};

}  // namespace platform
