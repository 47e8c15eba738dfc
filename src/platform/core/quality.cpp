/*
 * Maps quality levels to drawing costs, converts settings to and from their names, and moves the
 * level under "auto". OnFrameTime hands each frame time to the governor and stores the level it
 * returns, which params() then turns into numbers unless the engine is headless.
 */
#include "platform/core/quality.h"

namespace platform {

QualityParams ParamsOf(QualityLevel level) {
  switch (level) {
    case QualityLevel::Low: return {0, 0.6f, 0.35f};
    case QualityLevel::Medium: return {1024, 0.8f, 0.65f};
    case QualityLevel::High: break;
  }
  return {2048, 1.0f, 1.0f};
}

namespace {
// Indexed by the integer value of both enums, so the order must match theirs; a new entry also
// needs the loop bound in ParseQualitySetting raised.
constexpr const char* kSettingNames[] = {"low", "medium", "high", "auto"};
}

std::optional<QualitySetting> ParseQualitySetting(std::string_view text) {
  for (int i = 0; i < 4; ++i)
    if (text == kSettingNames[i]) return static_cast<QualitySetting>(i);
  return std::nullopt;
}

const char* NameOf(QualitySetting setting) { return kSettingNames[static_cast<int>(setting)]; }
const char* NameOf(QualityLevel level) { return kSettingNames[static_cast<int>(level)]; }

QualityLevel QualityGovernor::OnFrame(QualityLevel level, double seconds) {
  if (seconds > kSlowFrame) {
    // Sums time, not frames: 40 frames of 50 ms reach the 2 s limit.
    slow_ += seconds;
    fast_ = 0;
  } else if (seconds < kFastFrame) {
    fast_ += seconds;
    slow_ = 0;
  } else {
    Reset();
  }
  // A little slack: sixty frames of 1/60 s add up to a hair under a second.
  constexpr double kSlack = 1e-6;
  if (slow_ + kSlack >= kSlowFor && level != QualityLevel::Low) {
    Reset();
    return static_cast<QualityLevel>(static_cast<int>(level) - 1);
  }
  if (fast_ + kSlack >= kFastFor && level != QualityLevel::High) {
    Reset();
    return static_cast<QualityLevel>(static_cast<int>(level) + 1);
  }
  return level;
}

void Quality::Set(QualitySetting setting) {
  setting_ = setting;
  // Auto has no matching level, so it is handled before the cast, which relies on Low, Medium and
  // High having equal values in both enums.
  level_ = setting == QualitySetting::Auto ? QualityLevel::Medium : static_cast<QualityLevel>(setting);
  governor_.Reset();
}

QualityParams Quality::params() const {
  if (engine().config().headless) return ParamsOf(QualityLevel::High);
  return ParamsOf(level_);
}

void Quality::OnFrameTime(double seconds) {
  if (setting_ == QualitySetting::Auto) level_ = governor_.OnFrame(level_, seconds);
}

}  // namespace platform
