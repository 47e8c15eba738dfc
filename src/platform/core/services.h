#pragma once
// Services beside the frame loop: files in the persistent data folder, the engine log, the string
// preference store and the local analytics sink.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

namespace fs = std::filesystem;

// ---- Files ----

// The default persistent data folder: $XDG_DATA_HOME/holdout, else ~/.local/share/holdout.
fs::path DefaultDataFolder();
// None when the file cannot be opened or read, or is not a regular file (a folder, a FIFO, a
// device: opened without blocking); `error` then says why. A read that fails partway is a failure,
// never a shorter text.
std::optional<std::string> ReadTextFile(const fs::path& path, std::string* error = nullptr);
// Renames a file (within one file system); false with `error` when that fails.
bool MoveFile(const fs::path& from, const fs::path& to, std::string* error = nullptr);
// Moves a file that could not be used out of the way, beside itself under a dated name that says
// what it is ("PlayerData.json.damaged-20261223-131500", "-2" and on when that is taken), so that
// it is never lost nor written over. The new path, or none with `error` when the move failed.
std::optional<fs::path> MoveAside(const fs::path& file, std::string* error = nullptr);
// Replaces the file atomically: a temporary file in the same folder, flushed to disk and renamed
// over the old one, so a crash leaves either the old or the new content. Creates a missing folder.
// The new file keeps the old one's mode.
// On failure the old file is untouched, `error` says why and the result is false.
// The folder is flushed later, by FlushWrittenFolders: until then a power cut may bring back the
// previous whole file.
bool WriteFileAtomic(const fs::path& path, std::string_view content, std::string* error = nullptr);
// Flushes the folders where WriteFileAtomic or MoveFile renamed a file since the last call, which
// makes those renames durable. The engine calls it when the game goes to the background and when
// it ends.
void FlushWrittenFolders();
// Called after every file WriteFileAtomic replaced or MoveFile moved, with its new path: where the
// platform keeps files somewhere slower than the disk (the browser's IndexedDB), the host flushes
// them from here.
void SetFileWrittenHook(std::function<void(const fs::path&)> hook);

// Creates the folder when missing and proves a file can be written in it (and removes it again):
// a few kilobytes, flushed, so a full disk shows here.
bool CheckWritableFolder(const fs::path& folder, std::string* error = nullptr);

// Removes the temporary files of WriteFileAtomic that processes now gone left in the folder (a
// save killed halfway: as large as the record). Returns how many. Desktop only.
int RemoveStaleTemporaryFiles(const fs::path& folder);

// The advisory lock of a data folder, held while it lives: one copy of the game per folder. When
// another process holds it, heldElsewhere() is true and, until this is destroyed, nothing of this
// process writes or moves a file in that folder (WriteFileAtomic and MoveFile fail, saying so).
// Desktop only: in the browser every copy holds it.
class DataFolderLock {
 public:
  static constexpr const char* kLockFileName = "holdout.lock";
  explicit DataFolderLock(const fs::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  bool heldElsewhere() const { return heldElsewhere_; }

 private:
  fs::path folder_;
#ifndef __EMSCRIPTEN__
  int fd_ = -1;
#endif
  bool heldElsewhere_ = false;
};
// Whether the file lies in a folder another copy of the game holds.
bool FolderHeldElsewhere(const fs::path& file);

// The failure seam of the functions above. Each step asks the hook first; a hook that returns an
// errno value makes that step fail as the system call would have (tests use it to reach every
// failure path, even as root, where permissions do not stop a write). 0 lets the step run. Read is
// asked before every read of the file, so a read can fail after some bytes came in; SyncFolder
// before FlushWrittenFolders flushes a folder (with the folder's path).
enum class FileStep { Open, Read, Write, Sync, Rename, SyncFolder };
using FileFaultHook = std::function<int(FileStep step, const fs::path& path)>;
void SetFileFaultHook(FileFaultHook hook);  // an empty hook removes it

// Takes the disk's place under WriteFileAtomic while set: it is handed the path and the bytes, and
// its answer is the write's (false fails it). Benchmarks put a no-op here to weigh the game's own
// work apart from the disk's. An empty one gives the disk back.
using FileWriteStandIn = std::function<bool(const fs::path& path, std::string_view content)>;
void SetFileWriteStandIn(FileWriteStandIn standIn);

// ---- The engine log ----
enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  // The global switch; while off (and no echo was asked for: --verbose wins over content), nothing
  // is written or kept.
  static void SetEnabled(bool on);
  static bool enabled();
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  // Where lines go besides the kept list: stderr with --verbose.
  static void SetEcho(bool toStderr);
  // The lines written since the last Clear, for tests.
  static const std::vector<std::string>& lines();
  static bool Contains(std::string_view text);
  static void Clear();
};

// A message about a fault outside the game's control (a damaged file, a failed write). Written to
// stderr even while the engine log is off, since it tells a player why something was not kept.
void ReportProblem(std::string_view line);

// ---- String preferences ----
// A file "prefs.json" in the data folder, read when first used and replaced atomically on each
// change. A damaged file is moved aside to "prefs.json.damaged" and the store starts empty.
class Prefs {
 public:
  explicit Prefs(fs::path folder) : folder_(std::move(folder)) {}
  std::string GetString(std::string_view key, std::string_view fallback = "");
  bool HasKey(std::string_view key);
  void SetString(std::string_view key, std::string_view value);
  fs::path file() const { return folder_ / "prefs.json"; }

 private:
  void Load();
  void Save();
  fs::path folder_;
  bool loaded_ = false;
  std::map<std::string, std::string, std::less<>> values_;
};

// ---- Analytics ----
// Events as JSON lines appended to "analytics.jsonl" in the data folder; nothing leaves the device.
class Analytics {
 public:
  explicit Analytics(fs::path folder) : folder_(std::move(folder)) {}
  void Send(std::string_view event, const nlohmann::ordered_json& fields, double realTime);
  fs::path file() const { return folder_ / "analytics.jsonl"; }

 private:
  fs::path folder_;
};

}  // namespace platform
