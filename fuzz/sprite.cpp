// Sprite definitions: the image has the authored size with four bytes a pixel, and a definition
// written back and read again makes the same fields and the same pixels.
#include "platform/ui/sprite.h"
#include "content_engine.h"
#include "platform/core/json_parse.h"

using platform::Json;
using platform::Sprite;

namespace {
bool Read(Sprite& s, const Json& j, platform::LoadContext& ctx) {
  platform::ReadFields(platform::TypeOf<Sprite>(), &s, j, ctx, {"type"});
  s.Check(ctx);
  s.OnLoaded();
  return ctx.ok();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json j = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size)).value;
  if (!j.is_object()) return 0;
  platform::LoadContext ctx("fuzz.json");
  Sprite s;
  bool ok = Read(s, j, ctx);
  FUZZ_CHECK(s.width() == s.size.width && s.height() == s.size.height, "image size");
  FUZZ_CHECK(s.pixels().size() == size_t(s.width()) * size_t(s.height()) * 4, "pixel count");
  if (!ok) return 0;
  Json written = fuzz::WriteFields(platform::TypeOf<Sprite>(), &s);
  platform::LoadContext again("again.json");
  Sprite t;
  FUZZ_CHECK(Read(t, written, again), again.errors().front().what() + std::string("\n") + written.dump());
  FUZZ_CHECK(fuzz::SameJson(written, fuzz::WriteFields(platform::TypeOf<Sprite>(), &t)), written.dump());
  FUZZ_CHECK(s.pixels() == t.pixels(), "the same definition made other pixels");
  return 0;
}
