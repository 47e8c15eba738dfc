/*
 * Decides which points of a partly filled image are drawn, and splits a text into styled runs.
 * FillCovers() answers for one point at a time from the fill settings alone. runs() keeps its
 * parsed result in mutable members, and shownText() is built from those same runs, so both agree
 * on what is shown.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Image::Describe(TypeBuilder<Image>& t) {
  DescribeGraphic(t);
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::type);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
}

void Image::SetFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

void Image::SetNativeSize() {
  if (!sprite) return;
  if (auto* rt = rectTransform()) rt->SetSize({static_cast<float>(sprite->width()), static_cast<float>(sprite->height())});
}

bool Image::FillCovers(Vec2 uv) const {
  if (type != Type::Filled) return true;
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  // Without this, a fill of 0 would still cover the edge it starts from, since the comparisons
  // below include equality.
  if (f <= 0) return false;
  if (f >= 1) return true;
  switch (fillMethod) {
    case FillMethod::Horizontal: return fillOrigin == 1 ? uv.x >= 1 - f : uv.x <= f;
    case FillMethod::Vertical: return fillOrigin == 1 ? uv.y >= 1 - f : uv.y <= f;
    case FillMethod::Radial: {
      static const Vec2 starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
      Vec2 s = starts[std::clamp(fillOrigin, 0, 3)];
      Vec2 v = uv - Vec2(0.5f);
      // The centre has no angle, so it counts as drawn for any fill above 0.
      if (glm::length(v) < 1e-6f) return true;
      // Starting at the bottom and turning clockwise, uv (0, 0.5) gives cross -0.5 and dot 0, so a
      // is a quarter turn and the point is drawn once f reaches 0.25.
      float cross = s.x * v.y - s.y * v.x, dot = s.x * v.x + s.y * v.y;
      // Clockwise angle from the start direction, 0..2pi.
      float a = std::atan2(fillClockwise ? -cross : cross, dot);
      if (a < 0) a += 2 * 3.14159265f;
      return a <= f * 2 * 3.14159265f;
    }
  }
  return true;
}

void Text::Describe(TypeBuilder<Text>& t) {
  DescribeGraphic(t);
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("richText", &Text::richText);
  t.Field("bold", &Text::bold);
  t.Field("lineSpacing", &Text::lineSpacing);
}

const std::vector<TextRun>& Text::runs() const {
  // parsedSize_ starts at -1, which forces the first parse. A reparse rewrites runs_, so a
  // reference kept from an earlier call sees its contents change.
  if (parsedSize_ < 0 || parsedText_ != text || !(parsedColor_ == color) || parsedSize_ != fontSize ||
      parsedRich_ != richText) {
    parsedText_ = text;
    parsedColor_ = color;
    parsedSize_ = fontSize;
    parsedRich_ = richText;
    if (richText) {
      runs_ = ParseRichText(text, color, fontSize);
    } else {
      runs_.clear();
      if (!text.empty()) runs_.push_back(TextRun{text, color, false, false, fontSize});
    }
    if (bold)
      for (auto& r : runs_) r.bold = true;
  }
  return runs_;
}

std::string Text::shownText() const {
  std::string out;
  for (auto& r : runs()) out += r.text;
  return out;
}

}  // namespace platform
