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

namespace platform {

fs::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "holdout";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/holdout";
  return fs::current_path() / "holdout-data";
}

std::optional<std::string> ReadTextFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

namespace {
std::function<void(const fs::path&)>& FileWrittenHook() {
  static std::function<void(const fs::path&)> hook;
  return hook;
}
}  // namespace

void SetFileWrittenHook(std::function<void(const fs::path&)> hook) { FileWrittenHook() = std::move(hook); }

bool WriteFileAtomic(const fs::path& path, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  fs::create_directories(folder, ec);
  if (ec) return fail("cannot create " + folder.string() + ": " + ec.message());

  std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return fail("cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno));
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmpl.c_str());
      return fail("cannot write " + path.string() + ": " + why);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmpl.c_str());
    return fail("cannot flush " + path.string() + ": " + why);
  }
  ::chmod(tmpl.c_str(), 0644);
  if (std::rename(tmpl.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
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
bool Log::enabled() { return logState().enabled; }
void Log::SetEcho(bool on) { logState().echo = on; }
const std::vector<std::string>& Log::lines() { return logState().lines; }
void Log::Clear() { logState().lines.clear(); }

bool Log::Contains(std::string_view text) {
  for (auto& l : logState().lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void Log::Write(LogLevel level, std::string_view line) {
  LogState& s = logState();
  if (!s.enabled) return;
  // A long session must not grow without bound; the newest lines are the useful ones.
  if (s.lines.size() >= 10000) s.lines.erase(s.lines.begin(), s.lines.begin() + 5000);
  s.lines.emplace_back(line);
  if (s.echo) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::cerr << prefix << line << '\n';
  }
}

void ReportProblem(std::string_view line) {
  std::cerr << "holdout: " << line << '\n';
  Log::Error(line);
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
    std::error_code ec;
    fs::rename(file(), aside, ec);
    ReportProblem("preferences in " + file().string() + " are damaged; kept as " + aside.string() +
                  " and starting with none");
    return;
  }
  for (auto& [k, v] : j.items()) values_[k] = v.get<std::string>();
}

void Prefs::Save() {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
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

void Prefs::DeleteKey(std::string_view key) {
  Load();
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    Save();
  }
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
  out << line.dump() << '\n';
  if (!out) ReportProblem("analytics event not recorded in " + file().string());
}

}  // namespace platform
