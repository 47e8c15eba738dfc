// Asset files of every registered type (the input names its "type"): an asset read without an
// error is written back as content, and that reads again without an error to the same fields.
// The number and truth values it kept are the ones the file gave.
#include "content_engine.h"
#include "platform/core/assets.h"
#include "platform/core/content.h"

using platform::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Engine& engine = fuzz::ContentEngine();
  Json j = Json::parse(data, data + size, nullptr, false);
  if (!j.is_object()) return 0;
  platform::LoadContext ctx("fuzz.json");
  ctx.engine = &engine;
  std::shared_ptr<platform::Asset> asset;
  try {
    asset = engine.assets().ReadFrom("Fuzz/Input", j, ctx);
  } catch (const platform::ContentError&) {
    return 0;  // a referenced asset is broken: reported to the caller
  }
  if (!asset || !ctx.ok()) return 0;
  if (auto* t = dynamic_cast<platform::Template*>(asset.get())) {
    for (auto& o : t->objects) {
      int level = 0;
      for (const platform::Object* p = o.get(); p; p = p->parent()) ++level;
      FUZZ_CHECK(level <= platform::kMaxObjectDepth, "level " + std::to_string(level));
    }
    return 0;
  }
  const platform::TypeInfo& type = *asset->type;
  Json written = fuzz::WriteFields(type, type.selfOfAsset(asset.get()));
  fuzz::CheckFinite(written, type.name);
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto w = written.find(it.key());
    if (w == written.end()) continue;
    if ((it->is_number() && w->is_number()) || (it->is_boolean() && w->is_boolean()))
      FUZZ_CHECK(fuzz::SameJson(*it, *w, 1e-5), it.key() + ": " + it->dump() + " kept as " + w->dump());
  }
  written["type"] = type.name;
  platform::LoadContext again("again.json");
  again.engine = &engine;
  auto reread = engine.assets().ReadFrom("Fuzz/Input", written, again);
  FUZZ_CHECK(reread && again.ok(), (again.ok() ? std::string("no asset") : again.errors().front().what()) +
                                       std::string("\n") + written.dump());
  Json twice = fuzz::WriteFields(type, type.selfOfAsset(reread.get()));
  twice["type"] = type.name;
  FUZZ_CHECK(fuzz::SameJson(written, twice, 1e-4), written.dump() + "\nthen\n" + twice.dump());
  return 0;
}
