#pragma once
// The render device's passes over the world: the effects (order 100) and the UI (order 1000).
// Each builds its triangles on the CPU (effects_mesh.h, ui_mesh.h) and draws them; the device
// adds both when it is made.
#include <vector>

#include "platform/render/color_mesh.h"
#include "platform/render/overlay_gpu.h"
#include "platform/render/render_device.h"
#include "platform/render/ui_mesh.h"

namespace platform {

class FxServer;

class EffectsPass : public RenderPass {
 public:
  ~EffectsPass() override;
  int order() const override { return 100; }
  void Draw(RenderContext& ctx) override;
  const ColorMesh& mesh() const { return mesh_; }

 private:
  void DrawOutlines(RenderContext& ctx);
  void DrawHiddenShapes(RenderContext& ctx, FxServer& fx, int widthAt, int colorAt);
  MeshDrawer drawer_;
  ColorMesh mesh_;
  std::vector<DrawBatch> batches_;
  unsigned outlineProgram_ = 0;
  // Looked up once: a browser makes a new location object for every lookup.
  int viewProjectionAt_ = -1, viewportAt_ = -1, colorAt_ = -1, widthAt_ = -1;
  bool outlineFailed_ = false;
};

class UiPass : public RenderPass {
 public:
  int order() const override { return 1000; }
  void Draw(RenderContext& ctx) override;
  const ColorMesh& mesh() const { return mesh_; }

 private:
  MeshDrawer drawer_;
  ColorMesh mesh_;
  TextLayouts layouts_;
};

}  // namespace platform
