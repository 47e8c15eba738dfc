// Asset files of every registered type (the input names its "type"): an asset read without an
// error is written back as content, and that reads again without an error to the same fields.
// The number and truth values it kept are the ones the file gave. Rotations are compared as
// rotations: authored as Euler angles and kept as a quaternion, one rotation has many spellings
// (x 180 is written back as x 360, y 180, z 180, and that as x 0.00001, y 180, z 180).
#include <cmath>
#include <optional>
#include <string_view>

#include "content_engine.h"
#include "platform/core/assets.h"
#include "platform/core/content.h"
#include "platform/core/json_parse.h"
#include "platform/core/math.h"

using platform::Json;

namespace {

bool IsRotationKey(std::string_view key) { return key.size() >= 7 && (key.substr(key.size() - 7) == "otation"); }

bool SameRotation(const Json& a, const Json& b) {
  auto euler = [](const Json& j) -> std::optional<platform::Vec3> {
    if (!j.is_array() || j.size() != 3) return std::nullopt;
    for (auto& n : j)
      if (!n.is_number()) return std::nullopt;
    return platform::Vec3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  };
  auto x = euler(a), y = euler(b);
  if (!x || !y) return false;
  platform::Quat p = platform::EulerDegrees(*x), q = platform::EulerDegrees(*y);
  // q and -q are the same rotation.
  return std::fabs(std::fabs(glm::dot(p, q)) - 1.0f) <= 1e-4f;
}

// SameJson, with values under a rotation's key compared as rotations.
bool SameAsset(const Json& a, const Json& b, double tolerance, std::string_view key = {}) {
  if (IsRotationKey(key) && SameRotation(a, b)) return true;
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameAsset(a[i], b[i], tolerance, IsRotationKey(key) ? std::string_view{} : key)) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !SameAsset(*it, *other, tolerance, it.key())) return false;
    }
    return true;
  }
  return fuzz::SameJson(a, b, tolerance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Engine& engine = fuzz::ContentEngine();
  Json j = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size)).value;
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
  FUZZ_CHECK(SameAsset(written, twice, 1e-4), written.dump() + "\nthen\n" + twice.dump());
  return 0;
}
