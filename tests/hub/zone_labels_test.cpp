// The yard's circles as a player sees them on arriving in the hub: every circle and its label lie
// wholly on the screen, each label clear of the hub's own controls and of the other labels, on a
// desktop window and on a short, wide phone screen.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "hub/hub_fixture.h"
#include "platform/camera/camera.h"
#include "platform/fx/text3d.h"
#include "platform/render/text_layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"

namespace {

using namespace platform;

struct Screen {
  const char* name;
  Vec2 size;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

// The label's text as the renderer lays it out, facing the camera, projected to screen pixels.
std::optional<Rect> LabelOnScreen(const Camera& cam, const Text3D& label) {
  constexpr float kPixels = 64;
  TextLayoutOptions o;
  o.pixelSize = kPixels;
  o.horizontal = 1;
  o.vertical = 1;
  TextLayout layout;
  if (!LayoutText(ParseRichText(label.text, label.color), Vec2(0), o, layout) || layout.glyphs.empty())
    return std::nullopt;
  Vec3 at = label.object().position(), right = cam.object().right(), up = cam.object().up();
  Vec2 lo(1e9f), hi(-1e9f);
  for (const PlacedGlyph& g : layout.glyphs)
    for (Vec2 p : g.corners) {
      p *= label.size / kPixels;
      Vec3 s = cam.WorldToScreenPoint(at + right * p.x + up * p.y);
      if (s.z <= 0) return std::nullopt;
      lo = glm::min(lo, Vec2(s));
      hi = glm::max(hi, Vec2(s));
    }
  return Rect{lo, hi};
}

// The circle's glow around the zone's middle, on the ground, projected to screen pixels.
Rect CircleOnScreen(const Camera& cam, const Object& zone) {
  const Object* glow = zone.Find("Glow");
  float radius = glow ? glow->localScale().x * 0.5f : 1;
  Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 32; ++i) {
    float a = static_cast<float>(i) * 6.2831853f / 32;
    Vec2 s(cam.WorldToScreenPoint(zone.position() + Vec3(std::cos(a), 0, std::sin(a)) * radius));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return Rect{lo, hi};
}

class ZoneLabels : public testkit::HubTest, public ::testing::WithParamInterface<Screen> {
 protected:
  ZoneLabels() : HubTest("zone-labels-") { config.screenSize = GetParam().size; }
};

TEST_P(ZoneLabels, EveryCircleAndItsLabelAreOnTheScreenAndTheLabelsUncoveredWhereThePlayerArrives) {
  Open("NewHome");
  RunFor(3);  // the camera settles on the player
  Camera* cam = Camera::Main(*engine);
  ASSERT_NE(cam, nullptr);
  Vec2 screen = engine->screenSize();
  const char* controls[] = {"Canvas/HomeView/Joystick/Background", "Canvas/HomeView/MapCard", "Canvas/HomeView/BtnPlay",
                            "Canvas/HomeView/TabBar"};

  std::vector<std::pair<std::string, Rect>> labels;
  for (const char* zone : {"ZoneCharacters", "ZoneDeploy", "ZoneArmoury", "ZoneRelic", "ZoneTrader", "ZoneAchievement",
                           "ZoneStory", "ZoneOutpost"}) {
    SCOPED_TRACE(zone);
    Rect onScreen({0, 0}, screen);
    Rect circle = CircleOnScreen(*cam, *At(zone));
    EXPECT_TRUE(onScreen.Contains(circle.min) && onScreen.Contains(circle.max))
        << "the circle spans " << circle.min.x << "," << circle.min.y << " to " << circle.max.x << "," << circle.max.y;
    Object* label = At(std::string(zone) + "/Label");
    Text3D* text = label ? label->GetComponent<Text3D>() : nullptr;
    ASSERT_NE(text, nullptr);
    auto r = LabelOnScreen(*cam, *text);
    ASSERT_TRUE(r) << "the label is behind the camera or has no glyphs";
    EXPECT_TRUE(onScreen.Contains(r->min) && onScreen.Contains(r->max))
        << "the label spans " << r->min.x << "," << r->min.y << " to " << r->max.x << "," << r->max.y << " on "
        << screen.x << "x" << screen.y;
    for (const char* path : controls) {
      Object* c = At(path);
      ASSERT_NE(c, nullptr);
      EXPECT_FALSE(r->Overlaps(c->GetComponent<RectTransform>()->ScreenRect())) << "under " << path;
    }
    for (const auto& [other, rect] : labels) EXPECT_FALSE(r->Overlaps(rect)) << "over " << other << "'s label";
    labels.emplace_back(zone, *r);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ZoneLabels,
                         ::testing::Values(Screen{"Desktop1280x720", {1280, 720}}, Screen{"Phone915x412", {915, 412}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
