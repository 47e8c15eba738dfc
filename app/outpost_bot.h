#pragma once
// The outpost's part of the bot: it plays the kit's idle economy through the stick alone. It finds
// the yard's stations by their components (gatherable sources, the zones that feed a carrier and
// those that take from it, pads, tool sellers, the strip's entrance and portals), so a station
// added later is used as it comes. In turn of need: it carries goods to a zone that wants them,
// pays a pad it can afford (a pad that fires again at most kRehires times), buys a tool for sale,
// walks a strip every kStripEvery seconds (into the entrance, along the tiles to the far portal),
// and otherwise fills its back at a feeding zone or a source.
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Engine;
}

namespace holdout {

class OutpostBot {
 public:
  static constexpr int kRehires = 2;
  static constexpr double kStripEvery = 180;

  // The wanted direction on the ground (world x, z); zero to stand still.
  platform::Vec2 Step(platform::Engine& e, double now);

 private:
  enum class Goal { None, Fill, Unload, Pay, Buy, Strip };
  void Choose(platform::Engine& e, double now, platform::Object& player);
  bool Done(platform::Engine& e, double now, platform::Object& player);
  platform::Vec2 Unstick(double now, platform::Vec2 p, platform::Vec2 want);

  Goal goal_ = Goal::None;
  platform::Handle<platform::Object> target_;
  platform::Vec2 standAt_{0};
  double since_ = 0;  // when the goal was chosen
  double arrivedAt_ = -1;  // when the player reached its place
  int countAtStart_ = 0;  // the pad's firings, or the goods held, as the goal began
  double lastStrip_ = -1e9;
  // Feeding zones that gave nothing lately, and when they may be tried again.
  std::vector<std::pair<platform::Handle<platform::Object>, double>> dry_;
  platform::Vec2 lastPos_{0};
  double movedAt_ = 0, sidestepUntil_ = 0;
  float sidestep_ = 1;
};

}  // namespace holdout
