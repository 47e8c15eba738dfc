#pragma once
// One engine on the game's content for the content targets, with every type registered, so that
// fuzzed assets and scenes can refer to the real ones.
#include <unistd.h>

#include <filesystem>

#include "check.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/services.h"
#include "types.h"

namespace fuzz {

inline platform::Engine& ContentEngine() {
  static platform::Engine* engine = [] {
    platform::Log::SetEnabled(false);
    holdout::RegisterAllTypes();
    platform::EngineConfig c;
    c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "content";
    c.dataFolder = std::filesystem::temp_directory_path() / ("holdout-fuzz-data-" + std::to_string(::getpid()));
    return new platform::Engine(c);
  }();
  return *engine;
}

// The fields of an asset or described value as content would author them.
inline platform::Json WriteFields(const platform::TypeInfo& type, const void* self) {
  platform::Json out = platform::Json::object();
  for (auto& f : type.fields) out[f.name] = f.write(self);
  return out;
}

}  // namespace fuzz
