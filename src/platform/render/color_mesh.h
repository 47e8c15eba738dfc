#pragma once
// Coloured, textured triangles built on the CPU each frame: the UI and the effects are made of
// them. Building needs no GPU, so what a pass would draw can be checked headless; the GPU side
// (overlay_gpu.h) uploads a mesh and draws its ranges in order.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Font;
class Sprite;

struct ColorVertex {
  Vec3 position{0};  // screen pixels (z = 0) for the UI, world units for effects
  Vec2 uv{0};        // v grows down the texture (row 0 is the top)
  Vec4 color{1};
};

// What a range samples: white, a UI sprite's pixels, a font's atlas (coverage as alpha) or the
// soft round dot that particles use.
struct MeshTexture {
  enum class Kind : uint8_t { White, Sprite, Font, Dot };
  Kind kind = Kind::White;
  std::shared_ptr<const Sprite> sprite;
  const Font* font = nullptr;  // fonts from Font::Default live for the whole process
  friend bool operator==(const MeshTexture& a, const MeshTexture& b) {
    return a.kind == b.kind && a.sprite == b.sprite && a.font == b.font;
  }
};

// Triangles drawn with one texture and one state.
struct MeshRange {
  MeshTexture texture;
  bool clipped = false;
  Vec2 clipMin{0}, clipMax{0};  // screen pixels, when clipped
  bool depthTest = false;       // effects hidden behind the world's surfaces
  uint32_t firstIndex = 0, indexCount = 0;
};

class ColorMesh {
 public:
  std::vector<ColorVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<MeshRange> ranges;

  void Clear();
  // The state of what is added next; a change starts a new range.
  void SetTexture(const MeshTexture& texture) { texture_ = texture; }
  void SetClip(bool clipped, Vec2 min = Vec2(0), Vec2 max = Vec2(0));
  void SetDepthTest(bool on) { depthTest_ = on; }

  // A quad from four vertices in order around it, and a triangle.
  void Quad(const ColorVertex& a, const ColorVertex& b, const ColorVertex& c, const ColorVertex& d);
  void Triangle(const ColorVertex& a, const ColorVertex& b, const ColorVertex& c);

  size_t triangleCount() const { return indices.size() / 3; }

 private:
  MeshRange& Current();
  MeshTexture texture_;
  bool clipped_ = false, depthTest_ = false;
  Vec2 clipMin_{0}, clipMax_{0};
};

}  // namespace platform
