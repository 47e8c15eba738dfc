#include "platform/core/services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/core/utf8.h"

namespace platform {

fs::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "holdout";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/holdout";
  return fs::current_path() / "holdout-data";
}

namespace {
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

std::optional<std::string> ReadTextFile(const fs::path& path, std::string* error) {
  auto fail = [&](int code) -> std::optional<std::string> {
    if (error) *error = std::strerror(code);
    return std::nullopt;
  };
  if (int f = Fault(FileStep::Open, path)) return fail(f);
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(errno ? errno : ENOENT);
  if (int f = Fault(FileStep::Read, path)) return fail(f);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return fail(errno ? errno : EIO);
  return ss.str();
}

namespace {
std::function<void(const fs::path&)>& FileWrittenHook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}
}  // namespace

void SetFileWrittenHook(std::function<void(const fs::path&)> hook) { FileWrittenHook() = std::move(hook); }

bool MoveFile(const fs::path& from, const fs::path& to, std::string* error) {
  int code = Fault(FileStep::Rename, from);
  if (!code && std::rename(from.c_str(), to.c_str()) != 0) code = errno;
  if (code && error) *error = std::strerror(code);
  if (code == 0 && FileWrittenHook()) FileWrittenHook()(to);
  return code == 0;
}

bool CheckWritableFolder(const fs::path& folder, std::string* error) {
  fs::path probe = folder / ".holdout-write-check";
  if (!WriteFileAtomic(probe, "", error)) return false;
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
}

bool WriteFileAtomic(const fs::path& path, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  // The record is rewritten at every change, some frames a hundred times: the temporary file is
  // opened straight away under a name of this process (created with its final mode), and the
  // folder is made only when it is missing.
  static unsigned counter = 0;
  const std::string stem = (folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + ".")).string();
  std::string tmpl;
  int fd = -1;
  if (int f = Fault(FileStep::Open, path)) {
    errno = f;
  } else {
    bool madeFolder = false;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      tmpl = stem + std::to_string(counter++);
      fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0 || errno == EEXIST) continue;  // a leftover of an earlier process with this id
      if (errno != ENOENT || madeFolder) break;
      std::error_code ec;
      fs::create_directories(folder, ec);
      if (ec) return fail("cannot create " + folder.string() + ": " + ec.message());
      madeFolder = true;
    }
  }
  if (fd < 0) return fail("cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno));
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
  int syncFault = Fault(FileStep::Sync, path);
  if (syncFault || ::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string why = std::strerror(syncFault ? syncFault : errno);
    if (syncFault) ::close(fd);
    ::unlink(tmpl.c_str());
    return fail("cannot flush " + path.string() + ": " + why);
  }
  int renameFault = Fault(FileStep::Rename, path);
  if (renameFault || std::rename(tmpl.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(renameFault ? renameFault : errno);
    ::unlink(tmpl.c_str());
    return fail("cannot replace " + path.string() + ": " + why);
  }
  // The rename itself is durable once the folder is flushed.
  if (int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  if (FileWrittenHook()) FileWrittenHook()(path);
  return true;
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
const std::vector<std::string>& Log::lines() { return logState().lines; }
void Log::Clear() { logState().lines.clear(); }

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
  s.lines.emplace_back(line);
  return s.echo;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  if (Keep(line)) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::cerr << prefix << line << '\n';
  }
}

void ReportProblem(std::string_view line) {
  // Printed once: the kept log takes it without its echo.
  std::cerr << "holdout: " << line << '\n';
  Keep(line);
}

// ---- Prefs ----
void Prefs::Load() {
  if (loaded_) return;
  loaded_ = true;
  auto text = ReadTextFile(file());
  if (!text) return;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  bool good = j.is_object();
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

void Prefs::Save() {
  nlohmann::json j = nlohmann::json::object();
  // A key or value that is not well-formed UTF-8 is written with the bad bytes replaced: the file
  // must always read back.
  for (auto& [k, v] : values_) j[ValidUtf8(k)] = ValidUtf8(v);
  std::string error;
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
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["event"] = event;
  line["t"] = realTime;
  for (auto& [k, v] : fields.items()) line[k] = v;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  std::ofstream out(file(), std::ios::app);
  // Event texts come from game code and content; a malformed one must not lose the line.
  out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  if (!out) ReportProblem("analytics event not recorded in " + file().string());
}

}  // namespace platform
