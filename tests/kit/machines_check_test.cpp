// Machine content that would divide by nothing, index past a table or wait for ever is reported by
// the content check with its file, never found out by a crash in play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/content_check.h"
#include "platform/core/engine.h"
#include "temp_folder.h"
#include "types.h"

namespace {

namespace fs = std::filesystem;

// Joined into the raw strings below, which leave out this shared start of each type name.
const std::string K = "Pellacore.Tamblewick.";

// One bad content file and the report it must cause. The text itself decides where it goes: JSON
// that opens with an objects list becomes a scene, anything else a resource. Names must differ,
// because they become file names and tell the reports apart.
struct Case {
  const char* name;  // the file under resources/Bad (or the scene Bad)
  std::string json;
  // Only a part of the message, looked for inside the report line.
  const char* error;
};

// A JSON array naming the same good n times. The comma goes before each element but the first, so
// 2 gives ["Good/Log","Good/Log"] and 0 gives an empty array.
std::string Kinds(int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + "\"Good/Log\"";
  return out + "]";
}

// Wraps one component in a scene with a single object. The opening text must stay exactly as it
// is, without spaces, because the loop that writes the files recognises a scene by it.
std::string Object(const std::string& component) {
  return R"({"objects":[{"name":"Thing","components":[)" + component + "]}]}";
}

TEST(MachineContentCheckTest, BadMachinesPadsAndPilesAreReportedWithTheirFile) {
  const std::vector<Case> cases = {
      {"ZeroRows",
       Object(R"({"type":")" + K + R"(Inventory.InventoryManager","_inventoryVisible":{"_rowColumnHeight":)" +
              R"({"RowCount":0,"ColumnCount":2,"HeightCount":3}}})"),
       "at least one row, one column and one layer"},
      {"ZeroColumns",
       R"({"type":")" + K +
           R"(Processors.Spawners.SpawnerDefinition","SpawningPickable":"Good/Log","SpawningLayout":{"RowCount":1,"ColumnCount":0}})",
       "at least one row, one column and one layer"},
      {"EmptyRecipe",
       R"({"type":")" + K +
           R"(Processors.Transformers.MultipleConditionRuleset","Inputs":[],"Output":{"PickableDefinition":"Good/Log","Count":1}})",
       "a recipe needs at least one kind"},
      {"EmptySale",
       R"({"type":")" + K +
           R"(Processors.Sellers.SellerFloatingTextDefinition","IncomeResource":"Good/Money","PickablesForSale":[]})",
       "a seller needs at least one kind"},
      {"EmptyTable", R"({"type":")" + K + R"(Processors.UpgradeTable","Levels":[]})",
       "an upgrade table needs at least one level"},
      {"LevelOutsideTable",
       Object(
           R"({"type":")" + K +
           R"(Processors.Transformers.PickableTransformerStockpiler","_upgrades":"Good/Table","_workSpeedMultiplier":2})"),
       "level 2 is not in the machine's upgrade table"},
      {"SpenderWithoutPool", Object(R"({"type":")" + K + R"(Economy.ResourceSpender"})"),
       "a spender needs the pool of at least one good it throws"},
      {"PadWithoutValue", Object(R"({"type":")" + K + R"(Interactables.Unlocker","_requiredResource":5})"),
       "a pad needs the resource it is paid in"},
      {"ElevenKinds",
       R"({"type":")" + K +
           R"(Processors.Sellers.SellerFloatingImageDefinition","FloatingImageResourceAnimator":"Good/Icons","PickablesForSale":)" +
           Kinds(11) + "}",
       "takes at most 10 kinds"},
  };
  holdout::RegisterAllTypes();
  const fs::path root = testfs::Fresh("machines-check");
  // Makes the parent folders first, as a file stream does not create them and would fail silently.
  // The stream is a temporary, so each file is flushed and closed before the next statement runs.
  auto write = [&](const fs::path& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  // The valid files that the cases refer to. The table written below has two levels, 0 and 1,
  // which makes the level 2 of LevelOutsideTable the first one past its end.
  write("resources/Good/Log.json", R"({"type":")" + K + R"(Pickables.PickableDefinition"})");
  write("resources/Good/Money.json", R"({"type":")" + K + R"(Data.IntVariable","_guid":"g-money"})");
  write("resources/Good/Table.json",
        R"({"type":")" + K + R"(Processors.UpgradeTable","Levels":[{"Price":0},{"Price":10}]})");
  write("resources/Good/IconPool.json", R"({"type":")" + K + R"(Pools.AnimatedResourceEntityPool"})");
  write("resources/Good/Icons.json", R"({"type":")" + K +
                                         R"(Economy.FloatingImageResourceAnimator","_resource":"Good/Money",)" +
                                         R"("animatedResourceEntityPool":"Good/IconPool"})");
  // Collected while writing, so that the build list names exactly the scenes that exist.
  std::vector<std::string> scenes;
  for (const Case& c : cases) {
    const bool scene = c.json.starts_with(R"({"objects")");
    if (scene) scenes.push_back(c.name);
    write(scene ? fs::path("scenes") / (std::string(c.name) + ".json")
                : fs::path("resources/Bad") / (std::string(c.name) + ".json"),
          c.json);
  }
  // Four of the cases are scenes, so the list starts with ZeroRows and goes on with
  // LevelOutsideTable. An index is used here because the comma depends on the position.
  std::string build = R"({"scenes":[)";
  for (size_t i = 0; i < scenes.size(); ++i) build += (i ? ",\"" : "\"") + scenes[i] + "\"";
  write("scenes/build.json", build + "]}");

  platform::EngineConfig config;
  config.contentRoot = root;
  config.dataFolder = root / "data";
  platform::Engine engine(config);
  platform::ContentReport r = platform::CheckContent(engine);
  std::vector<std::string> lines;
  for (auto& e : r.errors) lines.push_back(e.what());
  for (const Case& c : cases) {
    const std::string file = std::string(c.name) + ".json";
    // File name and message must stand in the same line. ZeroRows and ZeroColumns expect the same
    // message, so the message alone could not show that both were reported.
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(file) != std::string::npos && l.find(c.error) != std::string::npos;
    });
    EXPECT_TRUE(found) << c.name << ": " << c.error << "\n" << ::testing::PrintToString(lines);
  }
  // The good files beside them are clean, so each report is about the bad value alone.
  EXPECT_EQ(lines.size(), cases.size()) << ::testing::PrintToString(lines);
}

}  // namespace
