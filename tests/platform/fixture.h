/*
 * Builds an engine configuration on source-tree content with a temporary data folder, and supplies
 * a component that turns engine callbacks into text. Config registers the component type as it
 * fills in the paths, so a test calls it before creating its engine. Every recorder then appends
 * to one shared list, which shows the order of calls across objects.
 */
#pragma once
// Shared pieces of the engine tests: a recording component, and engines on the fixture content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "platform/core/engine.h"

namespace fixture {

// The list lives as long as the process and nothing here clears it, so entries from an earlier
// engine or test remain until the caller empties it.
inline std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

// Records every lifecycle call as "<object>.<hook>".
class Recorder : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Test.Recorder";
  std::string label;
  int ticks = 0;
  platform::Handle<platform::Object> target;
  platform::Handle<Recorder> peer;
  std::vector<platform::Handle<platform::Object>> targets;
  static void Describe(platform::TypeBuilder<Recorder>& t) {
    t.Field("label", &Recorder::label);
    t.Field("target", &Recorder::target);
    t.Field("peer", &Recorder::peer);
    t.Field("targets", &Recorder::targets);
    t.Operation("Ping", &Recorder::Ping);
    t.Operation("Say", &Recorder::Say);
  }
  // A label overrides the object's name: with no label, a recorder on "A" logs "A.wake".
  std::string Name() const { return label.empty() ? object().name : label; }
  void Log(const char* hook) { Events().push_back(Name() + "." + hook); }
  void OnWake() override { Log("wake"); }
  void OnEnable() override { Log("enable"); }
  void OnStart() override { Log("start"); }
  void EveryFrame() override {
    ++ticks;
    Log("frame");
  }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }
  void Ping() { Log("ping"); }
  void Say(std::string what) { Events().push_back(Name() + ".say " + what); }
};

// Pass a relative path: joining an absolute one would replace the source root.
inline std::filesystem::path Source(const std::string& rel) { return std::filesystem::path(HOLDOUT_SOURCE_DIR) / rel; }

inline std::filesystem::path TempFolder(const std::string& name) {
  return testfs::Fresh(name);
}

inline platform::EngineConfig Config(const std::string& content = "tests/fixtures/content") {
  platform::Register<Recorder>();
  platform::EngineConfig c;
  c.contentRoot = Source(content);
  c.dataFolder = TempFolder("data");
  return c;
}

constexpr float kDt = 1.0f / 60.0f;

}  // namespace fixture
