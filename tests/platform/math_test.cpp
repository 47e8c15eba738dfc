// The engine's rounding: to the nearest whole number, halves to the even neighbour.
#include <gtest/gtest.h>

#include "platform/core/math.h"

namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbourEverythingElseToTheNearest) {
  struct Case {
    double v;
    int rounded;
  } cases[] = {
      {0.5, 0},  {1.5, 2},    {2.5, 2},    {3.5, 4}, {-0.5, 0},  {-1.5, -2}, {-2.5, -2},           {2.49, 2},
      {2.51, 3}, {-2.51, -3}, {-2.49, -2}, {7.0, 7}, {-7.0, -7}, {0.0, 0},   {1e6 + 0.5, 1000000}, {1e6 + 1.5, 1000002},
  };
  for (auto& c : cases) EXPECT_EQ(platform::RoundHalfEven(c.v), c.rounded) << c.v;
}

}  // namespace
