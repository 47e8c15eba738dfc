#pragma once
// The UI as triangles: the UI server's draw list (images with their sprites, slicing and fills,
// texts in the default font with their colour runs and alignment, clip rects of scroll views) and
// the UI particle emitters' sprites, in draw order, in screen pixels (y up).
#include "platform/render/color_mesh.h"
#include "platform/ui/particles.h"
#include "platform/ui/ui_server.h"

#include <unordered_map>

#include "platform/render/text_layout.h"

namespace platform {

// Texts laid out on earlier frames. A label that keeps its runs, its box's size and its options
// keeps its glyphs (placed in its own frame, so a moving rect needs no new layout): the kerning
// lookups of every label on the screen, every frame, were a large share of a phone's UI frame.
class TextLayouts {
 public:
  // The layout of `text` in a `box` of pixels with `options`; null when no font is installed.
  const TextLayout* Of(const Text& text, Vec2 box, const TextLayoutOptions& options);
  // Forgets the texts not asked for since the previous call (gone, hidden or scrolled away).
  void EndFrame();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::vector<TextRun> runs;
    Vec2 box{0};
    TextLayoutOptions options;
    TextLayout layout;
    bool laidOut = false;
    bool used = false;
  };
  // By address, and checked by content: a text made where a destroyed one was is laid out anew.
  std::unordered_map<const Text*, Entry> entries_;
};

// One graphic of the draw list; texts through `layouts` when given.
void AddUiItem(const DrawItem& item, ColorMesh& out, TextLayouts* layouts = nullptr);
// The particles in flight of one emitter, `size` pixels across.
void AddUiParticles(const UiParticleEmitter& emitter, float size, ColorMesh& out);
// Everything the engine's UI draws this frame (nothing when it has no UI); the texts through
// `layouts` when given, which then forgets those not drawn.
void BuildUiMesh(Engine& engine, ColorMesh& out, TextLayouts* layouts = nullptr);

}  // namespace platform
