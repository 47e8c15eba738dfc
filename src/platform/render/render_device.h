#pragma once
// The render device: draws an engine's render world with OpenGL 3.3 core. It exists only in
// window mode (OpenWindow makes it, with the window's GL context current); headless runs never
// make one and never touch GL.
//
// A frame: the shadow map from the directional light, then the draw passes in increasing order
// into the target (the window, or an offscreen buffer for screenshots). The world's surfaces are
// the first pass (order 0: opaque, then blended); further passes (effects, the UI) are added with
// AddPass and draw over them with the same frame data.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/pixel_image.h"
#include "platform/render/render_world.h"

namespace platform {

class RenderDevice;

// What a pass may use while it draws.
struct RenderContext {
  Engine& engine;
  RenderDevice& device;
  const FrameData& frame;
  bool hasView;       // false when the scene has no camera: only screen passes make sense
  Vec2 targetSize;    // pixels
};

class RenderPass {
 public:
  virtual ~RenderPass() = default;
  // Passes draw in increasing order: the world is 0; effects about 100; the UI 1000.
  virtual int order() const = 0;
  virtual void Draw(RenderContext& ctx) = 0;
};

struct RenderStats {
  int drawCalls = 0;
  size_t instances = 0;
  size_t shadowInstances = 0;
  size_t culled = 0;
};

class RenderDevice {
 public:
  // Needs a current GL 3.3 core context; check ok() afterwards.
  explicit RenderDevice(Engine& engine);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void AddPass(std::unique_ptr<RenderPass> pass);

  // Draws the engine's current state into the window's framebuffer.
  void DrawToWindow(Vec2 size);
  // Draws into an offscreen buffer of `size` pixels and reads it back (top row first).
  bool Capture(Vec2 size, PixelImage& out, std::string& error);
  // Waits until the GPU has finished (benchmarks).
  void Finish();

  const RenderStats& stats() const { return stats_; }
  const FrameData& lastFrame() const { return frame_; }

  // For passes: the GL texture of a texture asset, uploaded on first use and again after it
  // changes; 0 for none (a pass then binds white).
  unsigned TextureOf(const std::shared_ptr<Texture>& texture);
  unsigned whiteTexture() const;
  void CountDrawCall() { ++stats_.drawCalls; }
  // Draws the batches' instances of the primitive meshes with the program the pass has bound,
  // which reads the world pass's vertex attributes (0 position, 1 normal, 3-6 model matrix,
  // 7-9 normal matrix, 10 colour).
  void DrawInstances(const std::vector<DrawBatch>& batches);

  struct Gpu;  // the GL objects, internal to the device and its built-in passes

 private:
  void DrawFrame(unsigned framebuffer, Vec2 size);
  Engine& engine_;
  std::unique_ptr<Gpu> gpu_;
  std::vector<std::unique_ptr<RenderPass>> passes_;
  FrameData frame_;
  RenderStats stats_;
  std::string error_;
};

// Compiles and links a GL program for a pass from the parts of its two shaders (each given
// without a version line: the target's header goes first); 0 with `error` on failure.
unsigned LinkProgram(std::initializer_list<const char*> vertexSource,
                     std::initializer_list<const char*> fragmentSource, std::string& error);
// The per-instance model matrix as vertex attributes 3..6, as the device uploads its instances;
// the first part of every instanced vertex shader.
extern const char* const kInstanceModelAttributes;

// The engine's render device, when it has a window; none in headless runs.
RenderDevice* RenderDeviceOf(Engine& engine);
// Makes the device draw the engine's frames in the Present phase, for as long as it lives.
void AttachRenderDevice(Engine& engine, std::weak_ptr<RenderDevice> device);

}  // namespace platform
