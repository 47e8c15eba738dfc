#pragma once
// An engine on the game's content with the kit's save manager at hand, and the save file's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "kit/data.h"
#include "platform/core/services.h"
#include "types.h"

namespace kittest {

namespace fs = std::filesystem;
using namespace Pellacore::Tamblewick::Data;

// The guids of Kit/CurrentLevel, Kit/Money and Kit/OwnedTools, in the manager's order.
inline const std::string kLevelGuid = "3f1c9a52-7d0e-4b8a-9c61-0a5e2d7b4c11";
inline const std::string kMoneyGuid = "b7a24e90-15c3-4f6d-8e2a-6c9d0f3b5a27";
inline const std::string kToolsGuid = "e5d83b16-9a47-4c20-b1f8-2d6a7c0e9f43";
// The outpost's fence, hire and sawmill pads, paid and fired, after the tools in the manager's list,
// as a new player has them.
inline const std::string kPadsTail =
    ",\"c41e7a0d-5b92-4f3e-8d16-7a2b9c0e5f31\":{\"kind\":\"int\",\"value\":0},"
    "\"c41e7a0d-5b92-4f3e-8d16-7a2b9c0e5f32\":{\"kind\":\"int\",\"value\":0},"
    "\"7d2e5a91-3c48-4b0f-a6e2-19f4c8d07b61\":{\"kind\":\"int\",\"value\":0},"
    "\"7d2e5a91-3c48-4b0f-a6e2-19f4c8d07b62\":{\"kind\":\"int\",\"value\":0},"
    "\"7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e05\":{\"kind\":\"int\",\"value\":0},"
    "\"7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e06\":{\"kind\":\"int\",\"value\":0}";

class KitTest : public testkit::SceneTest {
 protected:
  KitTest() {
    holdout::RegisterAllTypes();
    config = testkit::GameConfig("kit-" + testkit::TestName());
    // The splash's scene utility switches the log off for the process.
    platform::Log::SetEnabled(true);
    platform::Log::Clear();
  }
  ~KitTest() override { platform::SetFileFaultHook({}); }
  fs::path File() const { return config.dataFolder / "gamedata.json"; }
  void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
  std::string Read() const { return platform::ReadTextFile(File()).value_or("<none>"); }
  // The files set aside beside the save file.
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(config.dataFolder))
      if (e.path().filename().string().starts_with("gamedata.json.damaged-")) out.push_back(e.path());
    return out;
  }
  std::shared_ptr<SaveManager> Manager() { return engine->assets().Load<SaveManager>("Kit/SaveManager"); }
  std::shared_ptr<IntVariable> Int(const std::string& path) { return engine->assets().Load<IntVariable>(path); }
  std::shared_ptr<UniqueIntListVariable> List(const std::string& path) {
    return engine->assets().Load<UniqueIntListVariable>(path);
  }
  // Boots the kit as the hub's door does and stands in the yard, with `player` found.
  void BootYard() {
    Open("OutpostBoot");
    RunFor(3);
    ASSERT_EQ(engine->activeSceneName(), "Outpost");
    player = engine->FindWithTag("Player");
    ASSERT_TRUE(player);
  }
  platform::Object* player = nullptr;
};

}  // namespace kittest
