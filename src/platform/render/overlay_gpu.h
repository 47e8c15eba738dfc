#pragma once
// The GPU side of coloured meshes (color_mesh.h): one shader, one streamed vertex buffer, and the
// textures the meshes name (UI sprites, font atlases, the particle dot), uploaded on first use and
// again when a sprite's pixels are remade. Needs the GL context current; the passes own one each.
#include <map>
#include <memory>
#include <string>

#include "platform/render/color_mesh.h"
#include "platform/render/render_device.h"

namespace platform {

class MeshDrawer {
 public:
  MeshDrawer() = default;
  ~MeshDrawer();
  MeshDrawer(const MeshDrawer&) = delete;
  MeshDrawer& operator=(const MeshDrawer&) = delete;

  // Draws the ranges in order with `matrix` (to clip space), alpha blended. Clip rects are in
  // screen pixels of a screen of `screen` pixels drawn over the whole target.
  void Draw(RenderContext& ctx, const ColorMesh& mesh, const Mat4& matrix, Vec2 screen);

 private:
  bool Ready(std::string& error);
  unsigned TextureOf(RenderContext& ctx, const MeshTexture& t);

  unsigned program_ = 0, vao_ = 0, vertices_ = 0, indices_ = 0, dot_ = 0;
  int matrixAt_ = -1, textureAt_ = -1;
  size_t vertexCapacity_ = 0, indexCapacity_ = 0;
  bool failed_ = false;
  struct SpriteTexture {
    std::weak_ptr<const Sprite> source;
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    unsigned id = 0;
  };
  std::map<const Sprite*, SpriteTexture> sprites_;
  std::map<const Font*, unsigned> fonts_;
};

}  // namespace platform
