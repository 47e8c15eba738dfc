// A test that makes a folder of its own in the temporary folder leaves it behind whenever it stops
// before its clean-up: a failed assertion, a crash, a time-out. Every test's folders go under the
// test process's folder of temp_folder.h instead, which the process removes however its tests end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(TempFolders, NoTestSourceNamesTheTemporaryFolderButTempFolderH) {
  const fs::path tests = fs::path(HOLDOUT_SOURCE_DIR) / "tests";
  const std::vector<std::string> ways = {"temp_directory_path", "mkdtemp", "mkstemp", "tmpnam", "tmpfile", "\"/tmp"};
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(tests)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
    if (p == tests / "temp_folder.h" || p == fs::path(__FILE__)) continue;
    std::ifstream in(p);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      for (const std::string& way : ways)
        if (line.find(way) != std::string::npos)
          found.push_back(fs::relative(p, tests).string() + ":" + std::to_string(number) + ": " + line);
    }
  }
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "use testfs::Path or testfs::Fresh (tests/temp_folder.h) instead:" << list;
}

}  // namespace
