// The kit's save file (gamedata.json): any bytes restore completely (every value set, the restore
// completed), a file that could not be kept whole is moved aside as it was, a value the file holds
// in the right kind and shape is the value restored, and what is then saved reads back the same.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "check.h"
#include "kit/data.h"
#include "platform/core/engine.h"
#include "platform/core/json_parse.h"
#include "platform/core/services.h"

namespace fs = std::filesystem;
using namespace Pellacore::Tamblewick::Data;

namespace {

const fs::path& Folder() {
  static const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  static const fs::path f = base / ("holdout-fuzz-gamedata-" + std::to_string(::getpid()));
  return f;
}

platform::Engine& TheEngine() {
  static platform::Engine* e = [] {
    platform::Log::SetEnabled(false);
    platform::EngineConfig c;
    c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
    c.dataFolder = Folder();
    return new platform::Engine(c);
  }();
  return *e;
}

struct Save {
  std::shared_ptr<IntVariable> level = std::make_shared<IntVariable>();
  std::shared_ptr<UniqueIntListVariable> tools = std::make_shared<UniqueIntListVariable>();
  SaveManager manager;
  Save() {
    level->path = "Kit/CurrentLevel";
    level->_guid = "level";
    level->_initialValue = 6;
    level->OnLoaded();
    tools->path = "Kit/OwnedTools";
    tools->_guid = "tools";
    tools->_initialValue = {0};
    tools->OnLoaded();
    manager._saveables = {level, tools};
  }
};

size_t AsideCount() {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(Folder()))
    n += e.path().filename().string().starts_with("gamedata.json.damaged-");
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Engine& engine = TheEngine();
  (void)engine;
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  const fs::path file = Folder() / "gamedata.json";
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary) << text;

  Save s;
  int completed = 0;
  s.manager.RestoreCompleted.Subscribe([&] { ++completed; });
  s.manager.RestoreAll();
  FUZZ_CHECK(completed == 1 && s.manager.restored(), text);
  const size_t aside = AsideCount();
  FUZZ_CHECK(aside <= 1, text);
  if (aside == 1) {
    fs::path kept;
    for (auto& e : fs::directory_iterator(Folder()))
      if (e.path().filename().string().starts_with("gamedata.json.damaged-")) kept = e.path();
    FUZZ_CHECK(platform::ReadTextFile(kept).value_or("\x01") == text, "the file set aside is not the file given");
  }
  // A well-formed int saved under the level's guid is the level restored.
  platform::ParsedJson parsed = platform::ParseJson(text);
  if (parsed.ok() && parsed.value.is_object() && parsed.value.contains("Saves") && parsed.value["Saves"].is_object() &&
      parsed.value.contains("Version") && parsed.value["Version"].is_number_integer()) {
    const auto& saves = parsed.value["Saves"];
    if (auto it = saves.find("level"); it != saves.end() && it->is_object() && it->value("kind", "") == "int" &&
                                       it->contains("value") && (*it)["value"].is_number_integer() &&
                                       !(*it)["value"].is_number_unsigned())
      if (int64_t v = (*it)["value"].get<int64_t>(); v >= INT32_MIN && v <= INT32_MAX)
        FUZZ_CHECK(s.level->RuntimeValue() == v, text);
  }
  // No duplicates survive, and what is saved now reads back the same.
  std::vector<int> tools = s.tools->RuntimeValue();
  std::sort(tools.begin(), tools.end());
  FUZZ_CHECK(std::adjacent_find(tools.begin(), tools.end()) == tools.end(), text);
  FUZZ_CHECK(s.manager.SaveAll(), "the save after a restore failed");
  const std::string written = platform::ReadTextFile(file).value_or("");
  Save again;
  again.manager.RestoreAll();
  FUZZ_CHECK(AsideCount() == aside, "the game's own file was set aside: " + written);
  FUZZ_CHECK(again.level->RuntimeValue() == s.level->RuntimeValue(), written);
  FUZZ_CHECK(again.tools->RuntimeValue() == s.tools->RuntimeValue(), written);
  return 0;
}
