#pragma once
// The progress store on a data folder of the test's own: a record file written as a test needs it,
// the store started on it, and the copies it set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "progress/data.h"
#include "temp_folder.h"

class StoreTest : public ::testing::Test {
 protected:
  // `prefix` keeps one suite's folders apart from another's; the folder does not exist at first.
  explicit StoreTest(const std::string& prefix)
      : folder(testfs::Path(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
  std::filesystem::path folder;
  std::unique_ptr<platform::Engine> engine;

  void SetUp() override {
    std::filesystem::remove_all(folder);
    platform::Log::SetEnabled(true);
    platform::Log::Clear();
  }
  void TearDown() override {
    platform::SetFileFaultHook({});
    engine.reset();
    std::filesystem::remove_all(folder);
  }
  DATA* Start(bool developmentKeys = false) {
    platform::Register<DATA>();
    platform::EngineConfig c;
    c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/content";
    c.dataFolder = folder;
    c.developmentKeys = developmentKeys;
    engine.reset();
    engine = std::make_unique<platform::Engine>(c);
    return engine->CreateObject("Store")->AddComponent<DATA>();
  }
  std::filesystem::path File() const { return folder / "PlayerData.json"; }
  void Write(const std::string& text) {
    std::filesystem::create_directories(folder);
    std::ofstream(File(), std::ios::binary) << text;
  }
  // The records set aside as damaged, by the store's dated name.
  std::vector<std::filesystem::path> Damaged() const {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind("PlayerData.json.damaged-", 0) == 0) out.push_back(e.path());
    return out;
  }
};
