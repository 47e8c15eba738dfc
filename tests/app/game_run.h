#pragma once
// Plays the real game from a test, as the command line would: a fresh data folder per run, the
// project's content, and what the run printed and returned.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner.h"
#include "temp_folder.h"

namespace game_run {

namespace fs = std::filesystem;

// A path inside the test process's temporary folder `group`.
inline fs::path Temp(const std::string& group, const std::string& name) {
  fs::create_directories(testfs::Path(group));
  return testfs::Path(group) / name;
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Outcome {
  int code;
  std::string out, err;
};

// Every run gets a fresh data folder `data` under `group`: a replay starts from the data its
// session started from.
inline Outcome Play(const std::string& group, std::vector<std::string> args, const std::string& data,
                    const holdout::RunHooks& hooks = {}) {
  std::ostringstream out, err;
  fs::remove_all(Temp(group, data));
  args.insert(args.end(), {"--data-dir", Temp(group, data).string()});
  // The game's own content, unless the case brings its own.
  if (std::find(args.begin(), args.end(), "--content") == args.end())
    args.insert(args.end(), {"--content", (fs::path(HOLDOUT_SOURCE_DIR) / "content").string()});
  int code = holdout::Main(args, out, err, hooks);
  return {code, out.str(), err.str()};
}

}  // namespace game_run
