// The preference store (prefs.json): a file it accepts gives back every value it holds and is
// never set aside; a file it refuses is kept aside as it was. Keys and values of any bytes are
// written so that the next launch reads them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>

#include "check.h"
#include "platform/core/services.h"
#include "platform/core/utf8.h"

namespace fs = std::filesystem;
using platform::Prefs;

namespace {
const fs::path& Folder() {
  // In memory where the machine has it: the store flushes every write to disk.
  static const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  static const fs::path f = base / ("holdout-fuzz-prefs-" + std::to_string(::getpid()));
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  const fs::path file = Folder() / "prefs.json", aside = Folder() / "prefs.json.damaged";
  if (data[0] != 0) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << text;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    bool good = j.is_object();
    if (good)
      for (auto& [k, v] : j.items()) good = good && v.is_string();
    Prefs p(Folder());
    if (!good) {
      FUZZ_CHECK(!p.HasKey(""), text);
      FUZZ_CHECK(platform::ReadTextFile(aside).value_or("") == text, "the refused file was not kept aside");
      return 0;
    }
    for (auto& [k, v] : j.items()) FUZZ_CHECK(p.GetString(k, "\x01missing") == v.get<std::string>(), k);
    FUZZ_CHECK(!fs::exists(aside), "an accepted file was set aside");
    p.SetString("fuzz", "x");
    Prefs again(Folder());
    for (auto& [k, v] : j.items())
      if (k != "fuzz") FUZZ_CHECK(again.GetString(k) == v.get<std::string>(), "after a save: " + k);
    return 0;
  }
  // After a zero byte: a key and a value of any bytes.
  FuzzedDataProvider in(data + 1, size - 1);
  std::string key = in.ConsumeRandomLengthString(64), value = in.ConsumeRemainingBytesAsString();
  Prefs(Folder()).SetString(key, value);
  Prefs again(Folder());
  FUZZ_CHECK(again.GetString(platform::ValidUtf8(key), "\x01missing") == platform::ValidUtf8(value), key);
  FUZZ_CHECK(!fs::exists(aside), "the written file was refused");
  return 0;
}
