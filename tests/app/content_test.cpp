// The game's own content passes the content check with every type of the game registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_folder.h"
#include "platform/core/content_check.h"
#include "platform/core/engine.h"
#include "platform/ui/sprite.h"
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

// A text glyph on a sprite is drawn from whatever font the machine has (none: a blank coin, a
// notice without its mark), and it stands apart from the drawn icons; every picture the game
// shows is an image, so no sprite in the content may still carry one.
TEST(GameContent, NoSpriteIsDrawnAsATextGlyph) {
  holdout::RegisterAllTypes();
  platform::EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "content";
  c.dataFolder = testfs::Path("glyphs");
  platform::Engine engine(c);
  std::filesystem::path resources = c.contentRoot / "resources";
  int sprites = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(resources)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    platform::Json j = platform::Json::parse(in, nullptr, false);
    if (!j.is_object() || j.value("type", "") != "Sprite") continue;
    std::string path = std::filesystem::relative(entry.path(), resources).replace_extension().generic_string();
    auto sprite = engine.assets().Load<platform::Sprite>(path);
    ASSERT_NE(sprite, nullptr) << path;
    ++sprites;
    EXPECT_EQ(sprite->glyph, "") << path << " is still a text glyph on a shape";
  }
  EXPECT_GT(sprites, 0) << "no sprites found under " << resources;
}
