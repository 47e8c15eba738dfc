// The day and night with its lamps.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "run/extras.h"

namespace {

using namespace platform;
using Kavrel::LightManager;

class Extras : public testkit::SceneTest {
 protected:
  Extras() {
    platform::Register<Kavrel::LightObject>();
    platform::Register<LightManager>();
    config = testkit::Config("tests/fixtures/content", "extras-" + testkit::TestName());
  }
  // A bare scene with one lamp and the day and night over its own ambient light.
  LightManager* DayNight(float minute) {
    MakeEngine();
    lamp = engine->CreateObject("Lamp");
    lamp->AddComponent<Kavrel::LightObject>();
    lamp->SetActive(false);
    auto* ambient = engine->CreateObject("Ambient")->AddComponent<AmbientLight>();
    auto* day = engine->CreateObject("DayNight")->AddComponent<LightManager>();
    day->minute = minute;
    day->ambient = ambient;
    return day;
  }
  Object* lamp = nullptr;
};

TEST_F(Extras, AMinuteDarkensToHalfInThirtySecondsThenTheAmHalfBrightens) {
  LightManager* day = DayNight(1);
  testkit::RunForGameTime(*engine, 29.9);
  EXPECT_NEAR(day->light, 0.5f, 0.01f);
  EXPECT_FALSE(lamp->activeSelf()) << "still half light or more";
  testkit::RunForGameTime(*engine, 0.2);
  EXPECT_LT(day->light, 0.5f);
  EXPECT_TRUE(lamp->activeSelf()) << "the lamps come on the frame the light drops below half";
  EXPECT_NEAR(day->ambient->color.r, day->light, 1e-5f);
  testkit::RunForGameTime(*engine, 30);
  EXPECT_EQ(day->ampm, "am");
  EXPECT_LT(day->light, 0.02f) << "the morning starts dark";
  testkit::RunForGameTime(*engine, 30.1);
  EXPECT_GE(day->light, 0.5f);
  EXPECT_FALSE(lamp->activeSelf());
}

TEST_F(Extras, AnAuthoredDayWithNoLengthIsAContentError) {
  struct Case {
    const char* json;
    bool error;
  };
  for (const Case& c :
       {Case{R"({"minute": 0})", true}, Case{R"({"minute": -2})", true}, Case{R"({"minute": 0.5})", false}}) {
    LightManager day;
    LoadContext ctx("DayNight");
    ReadFields(TypeOf<LightManager>(), &day, Json::parse(c.json), ctx);
    EXPECT_EQ(!ctx.ok(), c.error) << c.json;
  }
}

TEST_F(Extras, ADayWithNoLengthIsRefused) {
  LightManager* day = DayNight(0);
  testkit::RunForGameTime(*engine, 1);
  EXPECT_FALSE(day->enabled());
  EXPECT_EQ(day->light, 1) << "no division by the empty day";
}

}  // namespace
