#pragma once
// Temporary folders of a test process. They all live under one folder of the process, which is
// removed when the process exits, so a test run leaves nothing behind in the temporary folder
// (each test runs in a process of its own, and there are hundreds).
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testfs {

inline const std::filesystem::path& ProcessFolder() {
  struct Root {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("holdout-tests-" + std::to_string(::getpid()));
    Root() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    ~Root() {
      std::error_code ec;
      // A test may have left a folder read-only; make it removable first.
      for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
      std::filesystem::remove_all(path, ec);
    }
  };
  static Root root;
  return root.path;
}

// A path under the process folder; nothing is created.
inline std::filesystem::path Path(const std::string& name) { return ProcessFolder() / name; }

// An empty folder of that name under the process folder.
inline std::filesystem::path Fresh(const std::string& name) {
  auto p = Path(name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace testfs
