// Easing curves. The forms are the classic ones: every curve maps 0 to 0 and 1 to 1.
#include <array>
#include <cmath>
#include <numbers>

#include "platform/tween/tween.h"

namespace platform {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Amplitude below 1 would not reach the goal; the phase shift keeps the curve continuous.
float ElasticShift(float& amplitude, float period) {
  // The amplitude is raised in the caller's variable too, so call this before using it. It also
  // keeps asin's argument within 1. Amplitude 2 with period 0.3 gives a shift of 0.025; amplitude
  // 1 gives period / 4 by either branch.
  if (amplitude < 1) {
    amplitude = 1;
    return period / 4;
  }
  return period / (2 * kPi) * std::asin(1 / amplitude);
}

// Indexed by the numeric value of Ease, so the order and count must follow the enum; EaseName and
// FindEase cast straight between the two.
constexpr std::array<std::string_view, 32> kNames = {
    "Unset",      "Linear",     "InSine",       "OutSine",   "InOutSine",   "InQuad",    "OutQuad",
    "InOutQuad",  "InCubic",    "OutCubic",     "InOutCubic", "InQuart",    "OutQuart",  "InOutQuart",
    "InQuint",    "OutQuint",   "InOutQuint",   "InExpo",    "OutExpo",     "InOutExpo", "InCirc",
    "OutCirc",    "InOutCirc",  "InBack",       "OutBack",   "InOutBack",   "InElastic", "OutElastic",
    "InOutElastic", "InBounce", "OutBounce",    "InOutBounce"};

}  // namespace

// `s` is the header's `overshoot`. `t` is not clamped here, and the back and elastic curves leave
// the 0 to 1 range on their way.
float EaseValue(Ease ease, float t, float s, float period) {
  switch (ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The in-out power curves join two half-height pieces at t = 0.5, where both give 0.5. At t =
    // 0.75 this one gives 1 - 0.5² / 2 = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    // The power alone would give 2^-10 at t = 0, not 0, so the end point is returned outright;
    // OutExpo does the same at 1.
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    // The max keeps rounding, or a t just past the end, from handing sqrt a negative number and
    // yielding NaN.
    case Ease::InCirc: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::OutCirc: return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2
                      : (std::sqrt(std::max(0.0f, 1 - std::pow(-2 * t + 2, 2.0f))) + 1) / 2;
    // Dips below 0 first: with s = 1.70158, t = 0.5 gives about -0.088.
    case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float c = s * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::InElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      // `a` is a copy of `s` that ElasticShift may raise to 1, so the shift is computed before `a`
      // is used.
      float p = period > 0 ? period : 0.3f, a = s;
      float shift = ElasticShift(a, p);
      float u = t - 1;
      // As u nears 0 the sine nears -1 / a, which cancels the amplitude and brings the curve to 1.
      return -(a * std::pow(2.0f, 10 * u) * std::sin((u - shift) * (2 * kPi) / p));
    }
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float p = period > 0 ? period : 0.3f, a = s;
      float shift = ElasticShift(a, p);
      return a * std::pow(2.0f, -10 * t) * std::sin((t - shift) * (2 * kPi) / p) + 1;
    }
    case Ease::InOutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float p = period > 0 ? period : 0.45f, a = s;
      float shift = ElasticShift(a, p);
      // u runs from -1 to 1; the growing and the fading half both give 0.5 at u = 0.
      float u = 2 * t - 1;
      if (u < 0) return -0.5f * a * std::pow(2.0f, 10 * u) * std::sin((u - shift) * (2 * kPi) / p);
      return a * std::pow(2.0f, -10 * u) * std::sin((u - shift) * (2 * kPi) / p) * 0.5f + 1;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only for a value outside the enum, which then reads as linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  auto i = static_cast<size_t>(ease);
  return i < kNames.size() ? kNames[i] : "Unset";
}

bool FindEase(std::string_view name, Ease& out) {
  // The match is exact and case-sensitive. `out` is left untouched when no name fits, so
  // Codec<Ease>::Read keeps the earlier ease after an error.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

void Codec<Ease>::Read(Ease& e, const Json& j, LoadContext& ctx) {
  if (!j.is_string()) return ctx.Error("expected an ease name such as \"OutQuad\"");
  if (!FindEase(j.get<std::string>(), e)) ctx.Error("unknown ease \"" + j.get<std::string>() + "\"");
}

void Codec<LoopType>::Read(LoopType& e, const Json& j, LoadContext& ctx) {
  // A value that is not a string takes the same error path as an unknown name, and `e` keeps what
  // it had.
  std::string name = j.is_string() ? j.get<std::string>() : std::string();
  if (name == "Restart") e = LoopType::Restart;
  else if (name == "Yoyo") e = LoopType::Yoyo;
  else if (name == "Incremental") e = LoopType::Incremental;
  else ctx.Error("expected a loop type: \"Restart\", \"Yoyo\" or \"Incremental\"");
}

Json Codec<LoopType>::Write(const LoopType& e) {
  switch (e) {
    case LoopType::Yoyo: return "Yoyo";
    case LoopType::Incremental: return "Incremental";
    default: return "Restart";
  }
}

}  // namespace platform
