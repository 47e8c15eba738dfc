/*
 * Reads the assets and scenes of the content into instances it does not keep and gathers their
 * errors in one report. Assets go first, then the build list is compared with the scene files, and
 * last the scene files are built, whether the build list names them or not. A content error in one
 * file does not keep the next from being read.
 */
#include "platform/core/content_check.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace platform {

ContentReport CheckContent(Engine& engine) {
  ContentReport report;
  Assets& assets = engine.assets();
  for (const std::string& path : assets.AllPaths()) {
    LoadContext ctx(assets.FileOf(path).string());
    ctx.engine = &engine;
    std::shared_ptr<Asset> a;
    try {
      a = assets.Read(path, ctx);
    } catch (const ContentError& e) {
      ctx.Error(e.what());
    }
    // A file that could not be read has no type to go by and is counted as an asset.
    if (a && a->type && a->type->name == "Template") ++report.templates;
    else ++report.assets;
    for (auto& e : ctx.errors()) report.errors.push_back(e);
  }

  const fs::path scenes = engine.config().contentRoot / "scenes";
  const fs::path build = scenes / "build.json";
  if (!fs::exists(build)) report.errors.emplace_back(build.string(), "", "the build list is missing");
  else if (engine.buildList().empty())
    report.errors.emplace_back(build.string(), "scenes", "expected {\"scenes\": [names...]} with at least one scene");
  for (const std::string& name : engine.buildList())
    if (!fs::exists(scenes / (name + ".json")))
      report.errors.emplace_back(build.string(), "scenes", "no scene file for \"" + name + "\"");

  std::vector<fs::path> files;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(scenes, ec))
    if (entry.path().extension() == ".json" && entry.path().filename() != "build.json") files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the report in the same order from run to run.
  std::sort(files.begin(), files.end());
  for (auto& file : files) {
    LoadContext ctx(file.string());
    ctx.engine = &engine;
    try {
      auto objects = engine.BuildSceneObjects(file.stem().string(), ctx);
    } catch (const ContentError& e) {
      ctx.Error(e.what());
    }
    ++report.scenes;
    for (auto& e : ctx.errors()) report.errors.push_back(e);
  }
  return report;
}

}  // namespace platform
