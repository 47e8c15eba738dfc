#include "platform/core/services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <signal.h>
#include <sys/file.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/core/json_parse.h"
#include "platform/core/utf8.h"

namespace platform {

fs::path DefaultDataFolder() {
  // An empty variable counts as unset: with XDG_DATA_HOME empty and HOME=/h the result is
  // /h/.local/share/holdout.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "holdout";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/holdout";
  return fs::current_path() / "holdout-data";
}

namespace {
// A local static is built on the first call, so the hook can be set or asked during the static
// initialisation of other code.
FileFaultHook& faultHook() {
  static FileFaultHook hook;
  return hook;
}
// The injected errno of a step, or 0.
int Fault(FileStep step, const fs::path& path) {
  auto& hook = faultHook();
  return hook ? hook(step, path) : 0;
}
}  // namespace

void SetFileFaultHook(FileFaultHook hook) { faultHook() = std::move(hook); }

namespace {
FileWriteStandIn& writeStandIn() {
  static FileWriteStandIn standIn;
  return standIn;
}
}  // namespace

void SetFileWriteStandIn(FileWriteStandIn standIn) { writeStandIn() = std::move(standIn); }

std::optional<std::string> ReadTextFile(const fs::path& path, std::string* error) {
  auto fail = [&](int code) -> std::optional<std::string> {
    if (error) *error = std::strerror(code);
    return std::nullopt;
  };
  if (int f = Fault(FileStep::Open, path)) return fail(f);
  // Without blocking: a FIFO or a device in the file's place must not hold the game at launch.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno ? errno : ENOENT);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return std::nullopt;
  }
  std::string text;
  if (st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  // A read that fails is an unreadable file, never a short or an empty one.
  for (;;) {
    if (int f = Fault(FileStep::Read, path)) return fail(f);
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

namespace {
// Folders another running copy of the game holds (DataFolderLock): nothing here writes in them.
std::vector<fs::path>& HeldElsewhere() {
  static std::vector<fs::path> folders;
  return folders;
}
fs::path Canonical(const fs::path& folder) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(folder, ec);
  return ec ? folder.lexically_normal() : c;
}
}  // namespace

bool FolderHeldElsewhere(const fs::path& file) {
  if (HeldElsewhere().empty()) return false;
  fs::path folder = Canonical(file.parent_path().empty() ? fs::path(".") : file.parent_path());
  for (auto& f : HeldElsewhere())
    if (f == folder) return true;
  return false;
}

namespace {
const char* kHeldElsewhere = "another copy of the game is using this data folder";
}  // namespace

namespace {
std::function<void(const fs::path&)>& FileWrittenHook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}
}  // namespace

namespace {
// Folders where a file was renamed into place since they were last flushed (see WriteFileAtomic).
std::vector<std::string>& UnflushedFolders() {
  static std::vector<std::string> folders;
  return folders;
}
void MarkUnflushed(const std::string& folder) {
  auto& pending = UnflushedFolders();
  for (auto& f : pending)
    if (f == folder) return;
  pending.push_back(folder);
}
}  // namespace

void SetFileWrittenHook(std::function<void(const fs::path&)> hook) { FileWrittenHook() = std::move(hook); }

bool MoveFile(const fs::path& from, const fs::path& to, std::string* error) {
  if (FolderHeldElsewhere(from) || FolderHeldElsewhere(to)) {
    if (error) *error = kHeldElsewhere;
    return false;
  }
  int code = Fault(FileStep::Rename, from);
  if (!code && std::rename(from.c_str(), to.c_str()) != 0) code = errno;
  if (code && error) *error = std::strerror(code);
  if (code) return false;
  MarkUnflushed(to.parent_path().empty() ? std::string(".") : to.parent_path().string());
  if (FileWrittenHook()) FileWrittenHook()(to);
  return true;
}

std::optional<fs::path> MoveAside(const fs::path& file, std::string* error) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  fs::path aside = file;
  aside += std::string(".damaged-") + stamp;
  for (int n = 2; fs::exists(aside); ++n) {
    aside = file;
    aside += std::string(".damaged-") + stamp + "-" + std::to_string(n);
  }
  if (!MoveFile(file, aside, error)) return std::nullopt;
  return aside;
}

bool CheckWritableFolder(const fs::path& folder, std::string* error) {
  // Real bytes, flushed: an empty file takes no block, so a full disk would pass unseen.
  fs::path probe = folder / ".holdout-write-check";
  if (!WriteFileAtomic(probe, std::string(4096, '\n'), error)) return false;
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
}

void FlushWrittenFolders() {
  auto& pending = UnflushedFolders();
  for (auto it = pending.begin(); it != pending.end();) {
    bool flushed = false;
    if (!Fault(FileStep::SyncFolder, *it)) {
      if (int dfd = ::open(it->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        flushed = ::fsync(dfd) == 0;
        ::close(dfd);
      }
    }
    // One that could not be flushed is tried again at the next pause; one that is gone is dropped.
    std::error_code ec;
    if (flushed || !fs::is_directory(*it, ec)) it = pending.erase(it);
    else ++it;
  }
}

bool WriteFileAtomic(const fs::path& path, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (FolderHeldElsewhere(path)) return fail("cannot write " + path.string() + ": " + kHeldElsewhere);
  if (auto& standIn = writeStandIn()) return standIn(path, content) || fail("cannot write " + path.string());
  // The record is rewritten at every change, some frames a hundred times, so each write does only
  // what its safety needs: the temporary file's name is made by hand from the path's text, it is
  // opened straight away under a name of this process (created with its final mode), and the
  // folder is made only when it is missing.
  const std::string& full = path.native();
  const size_t slash = full.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : full.substr(0, slash);
  std::string tmpl = folder;
  tmpl += "/.";
  tmpl.append(full, slash == std::string::npos ? 0 : slash + 1);
  tmpl += '.';
  tmpl += std::to_string(::getpid());
  tmpl += '.';
  const size_t stemSize = tmpl.size();
  static unsigned counter = 0;
  int fd = -1;
  if (int f = Fault(FileStep::Open, path)) {
    errno = f;
  } else {
    bool madeFolder = false;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      tmpl.resize(stemSize);
      tmpl += std::to_string(counter++);
      fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0 || errno == EEXIST) continue;  // a leftover of an earlier process with this id
      if (errno != ENOENT || madeFolder) break;
      std::error_code ec;
      fs::create_directories(folder, ec);
      if (ec) return fail("cannot create " + folder + ": " + ec.message());
      madeFolder = true;
    }
  }
  if (fd < 0) return fail("cannot create a temporary file in " + folder + ": " + std::strerror(errno));
  // The new file keeps the mode the player gave the old one.
  if (struct stat old{}; ::stat(full.c_str(), &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & 07777) != 0644)
    ::fchmod(fd, old.st_mode & 07777);
  const char* p = content.data();
  size_t left = content.size();
  int writeFault = Fault(FileStep::Write, path);
  while (left > 0 || writeFault) {
    ssize_t n = writeFault ? -1 : ::write(fd, p, left);
    if (writeFault) errno = writeFault;
    else if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmpl.c_str());
      return fail("cannot write " + path.string() + ": " + why);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The file's own bytes reach the disk before its name does: whatever the moment of a crash or a
  // power cut, the name holds the old file whole or the new one whole, never a new name on bytes
  // that were not written yet.
  int syncFault = Fault(FileStep::Sync, path);
  if (syncFault || ::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string why = std::strerror(syncFault ? syncFault : errno);
    if (syncFault) ::close(fd);
    ::unlink(tmpl.c_str());
    return fail("cannot flush " + path.string() + ": " + why);
  }
  int renameFault = Fault(FileStep::Rename, path);
  if (renameFault || std::rename(tmpl.c_str(), full.c_str()) != 0) {
    std::string why = std::strerror(renameFault ? renameFault : errno);
    ::unlink(tmpl.c_str());
    return fail("cannot replace " + path.string() + ": " + why);
  }
  // The folder is not flushed here but at the next pause or quit (FlushWrittenFolders): flushing it
  // makes the rename itself durable, not the file whole, and it cost a second disk flush at every
  // save. Until then a power cut can only take the name back to the previous file, which is whole
  // too; a killed process loses nothing, the rename being done in the system already.
  MarkUnflushed(folder);
  if (FileWrittenHook()) FileWrittenHook()(path);
  return true;
}

// ---- The data folder's lock ----
DataFolderLock::DataFolderLock(const fs::path& folder) : folder_(Canonical(folder)) {
#ifndef __EMSCRIPTEN__
  std::error_code ec;
  fs::create_directories(folder, ec);
  folder_ = Canonical(folder);
  fd_ = ::open((folder / kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A folder where not even the lock file can be made is reported by the writable check.
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK) {
    heldElsewhere_ = true;
    HeldElsewhere().push_back(folder_);
  }
  ::close(fd_);
  fd_ = -1;
#endif
}

DataFolderLock::~DataFolderLock() {
  if (heldElsewhere_) {
    auto& held = HeldElsewhere();
    for (auto it = held.begin(); it != held.end(); ++it)
      if (*it == folder_) {
        held.erase(it);
        break;
      }
  }
#ifndef __EMSCRIPTEN__
  if (fd_ >= 0) ::close(fd_);  // releases the lock
#endif
}

int RemoveStaleTemporaryFiles(const fs::path& folder) {
  int removed = 0;
#ifndef __EMSCRIPTEN__
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // ".<file name>.<process id>.<counter>", the name WriteFileAtomic gives its temporary file.
    std::string name = it->path().filename().string();
    if (name.size() < 5 || name[0] != '.') continue;
    size_t last = name.rfind('.');
    size_t before = last == std::string::npos || last == 0 ? std::string::npos : name.rfind('.', last - 1);
    if (before == std::string::npos || before == 0) continue;
    std::string counter = name.substr(last + 1), pidText = name.substr(before + 1, last - before - 1);
    auto digits = [](const std::string& t) {
      return !t.empty() && t.size() < 10 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(counter) || !digits(pidText)) continue;
    pid_t pid = static_cast<pid_t>(std::stol(pidText));
    if (pid <= 0 || pid == ::getpid()) continue;
    // Only a process that is gone: a live one (another copy, or another program that took the
    // number since) may still be writing it.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code typeEc;
    if (fs::is_regular_file(it->symlink_status(typeEc)) && !typeEc) stale.push_back(it->path());
  }
  for (auto& p : stale)
    if (std::error_code rm; fs::remove(p, rm) && !rm) ++removed;
#else
  (void)folder;
#endif
  return removed;
}

// ---- Log ----
namespace {
struct LogState {
  bool enabled = true;
  bool echo = false;
  std::vector<std::string> lines;
};
LogState& logState() {
  static LogState s;
  return s;
}
}  // namespace

void Log::SetEnabled(bool on) { logState().enabled = on; }
// The user's --verbose wins over content that switches the log off.
bool Log::enabled() { return logState().enabled || logState().echo; }
void Log::SetEcho(bool on) { logState().echo = on; }
// This is the live list: a later write can add to it or trim it, so copy it to keep a snapshot.
const std::vector<std::string>& Log::lines() { return logState().lines; }
void Log::Clear() { logState().lines.clear(); }

// The text must lie within a single kept line; an empty text matches as soon as one line is kept.
bool Log::Contains(std::string_view text) {
  for (auto& l : logState().lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

namespace {
// Keeps the line; true when it should be echoed too.
bool Keep(std::string_view line) {
  LogState& s = logState();
  if (!Log::enabled()) return false;
  // A long session must not grow without bound; the newest lines are the useful ones.
  if (s.lines.size() >= 10000) s.lines.erase(s.lines.begin(), s.lines.begin() + 5000);
  // A trim at 10000 lines leaves 5001 after this one, so the cost of shifting the list is paid
  // once per 5000 lines.
  s.lines.emplace_back(line);
  return s.echo;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  if (Keep(line)) {
    // The prefix goes to stderr only. Kept lines lack it, so Contains must be given the bare text.
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::cerr << prefix << line << '\n';
  }
}

void ReportProblem(std::string_view line) {
  // Printed once: the kept log takes it without its echo.
  std::cerr << "holdout: " << line << '\n';
  // While the log is off this keeps nothing, though the line has already reached stderr.
  Keep(line);
}

// ---- Prefs ----
void Prefs::Load() {
  if (loaded_) return;
  loaded_ = true;
  auto text = ReadTextFile(file());
  if (!text) return;
  ParsedJson parsed = ParseJson(*text);
  const nlohmann::ordered_json& j = parsed.value;
  bool good = parsed.ok() && j.is_object();
  if (good)
    for (auto& [k, v] : j.items())
      if (!v.is_string()) good = false;
  if (!good) {
    fs::path aside = file();
    aside += ".damaged";
    std::string why;
    if (MoveFile(file(), aside, &why))
      ReportProblem("preferences in " + file().string() + " are damaged; kept as " + aside.string() +
                    " and starting with none");
    else
      ReportProblem("preferences in " + file().string() + " are damaged and cannot be moved aside (" + why +
                    "); starting with none");
    return;
  }
  for (auto& [k, v] : j.items()) values_[k] = v.get<std::string>();
}

// Writes the whole map, so Load must have run first or entries found only on disk would be lost.
void Prefs::Save() {
  nlohmann::json j = nlohmann::json::object();
  // A key or value that is not well-formed UTF-8 is written with the bad bytes replaced: the file
  // must always read back.
  for (auto& [k, v] : values_) j[ValidUtf8(k)] = ValidUtf8(v);
  std::string error;
  // The change stays in memory after a failure, so the next successful Save writes it too.
  if (!WriteFileAtomic(file(), j.dump(), &error)) ReportProblem("preferences not saved: " + error);
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
  Load();
  auto it = values_.find(key);
  return it == values_.end() ? std::string(fallback) : it->second;
}

bool Prefs::HasKey(std::string_view key) {
  Load();
  return values_.find(key) != values_.end();
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Load();
  values_[std::string(key)] = value;
  Save();
}

// ---- Analytics ----
void Analytics::Send(std::string_view event, const nlohmann::ordered_json& fields, double realTime) {
  if (FolderHeldElsewhere(file())) return;  // the other copy keeps its own events
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["event"] = event;
  line["t"] = realTime;
  for (auto& [k, v] : fields.items()) line[k] = v;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // Event texts come from game code and content; a malformed one must not lose the line.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
  auto fail = [&](const std::string& why) {
    ReportProblem("analytics event not recorded in " + file().string() + ": " + why);
  };
  // Without blocking, and only into a regular file: a FIFO there must not hold the game.
  int fd = ::open(file().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(errno);
      ::close(fd);
      return fail(why);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) fail(std::strerror(errno));
}

}  // namespace platform
