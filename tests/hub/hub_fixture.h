#pragma once
// The hub "NewHome" on the game's own content, with a data folder of the test's own: the record a
// test starts from, the record the hub saved, and a player's tap on the hub's controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_server.h"
#include "progress/data.h"
#include "progress/player_data.h"
#include "types.h"

namespace testkit {

class HubTest : public SceneTest {
 public:
  // `folder` names the test's data folder, the test's own name appended.
  explicit HubTest(const std::string& folder) {
    holdout::RegisterAllTypes();
    config = GameConfig(folder + TestName());
  }
  std::filesystem::path RecordFile() const { return config.dataFolder / "PlayerData.json"; }
  // A record already on disk, as an earlier session left it.
  void Saved(const std::function<void(PlayerData&)>& change) {
    PlayerData record = PlayerData::NewPlayer();
    change(record);
    ASSERT_TRUE(platform::WriteFileAtomic(RecordFile(), record.ToJson()));
  }
  PlayerData OnDisk() {
    auto text = platform::ReadTextFile(RecordFile());
    EXPECT_TRUE(text) << "the record was saved";
    auto record = PlayerData::FromJson(text.value_or(""));
    EXPECT_TRUE(record);
    return record.value_or(PlayerData());
  }
  PlayerData& record() { return DATA::d->playerData; }
  platform::Object* At(const std::string& path) {
    platform::Object* o = engine->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // A finger's tap on the centre of a UI object, delivered at the next frame.
  void QueueTap(platform::Object* o) {
    if (!o) {
      ADD_FAILURE() << "a tap on nothing";
      return;
    }
    auto at = platform::ScreenCenterOf(*o);
    if (!at) {
      ADD_FAILURE() << o->name << " has no place on the screen";
      return;
    }
    engine->input().Queue({platform::InputEvent::PointerDown, {}, *at});
    engine->input().Queue({platform::InputEvent::PointerUp, {}, *at});
  }
};

}  // namespace testkit
