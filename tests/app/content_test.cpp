// The game's own content passes the content check with every type of the game registered.
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"
#include "platform/core/content_check.h"
#include "platform/core/engine.h"
#include "types.h"

TEST(GameContent, EveryAssetTemplateAndSceneLoadsCleanly) {
  holdout::RegisterAllTypes();
  platform::EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "content";
  c.dataFolder = testfs::Path("content");
  platform::Engine engine(c);
  platform::ContentReport r = platform::CheckContent(engine);
  for (auto& e : r.errors) ADD_FAILURE() << e.what();
  EXPECT_EQ(r.scenes, 7);
  // The kit's two scenes come last, so the game's own keep their indices.
  EXPECT_EQ(engine.buildList(), (std::vector<std::string>{"_First", "NewHome", "Main", "MainWithUI", "LevelScene",
                                                          "OutpostBoot", "Outpost"}));
}
