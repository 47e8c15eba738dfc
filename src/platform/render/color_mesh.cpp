/*
 * Collects triangles in shared vertex and index lists and cuts the index list into consecutive
 * ranges, one per run of equal texture, clip and depth state. The setters only store state;
 * Current compares it with the last range when a shape is added, so a state that draws nothing
 * leaves no range behind.
 */
#include "platform/render/color_mesh.h"

namespace platform {

// The drawing state is reset too, so a new build starts white, unclipped and without depth test.
void ColorMesh::Clear() {
  vertices.clear();
  indices.clear();
  ranges.clear();
  texture_ = {};
  clipped_ = depthTest_ = false;
}

void ColorMesh::SetClip(bool clipped, Vec2 min, Vec2 max) {
  clipped_ = clipped;
  clipMin_ = clipped ? min : Vec2(0);
  clipMax_ = clipped ? max : Vec2(0);
}

MeshRange& ColorMesh::Current() {
  if (!ranges.empty()) {
    MeshRange& r = ranges.back();
    // Clip corners count only while clipping is on.
    if (r.texture == texture_ && r.clipped == clipped_ && r.depthTest == depthTest_ &&
        (!clipped_ || (r.clipMin == clipMin_ && r.clipMax == clipMax_)))
      return r;
    if (r.indexCount == 0) {  // nothing was drawn with the old state: reuse the range
      r = {texture_, clipped_, clipMin_, clipMax_, depthTest_, r.firstIndex, 0};
      return r;
    }
  }
  ranges.push_back({texture_, clipped_, clipMin_, clipMax_, depthTest_, static_cast<uint32_t>(indices.size()), 0});
  return ranges.back();
}

void ColorMesh::Quad(const ColorVertex& a, const ColorVertex& b, const ColorVertex& c, const ColorVertex& d) {
  // Current must run before the indices are inserted, because a new range takes its firstIndex
  // from their present count.
  MeshRange& r = Current();
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  // Two triangles share the a-c diagonal: base 8 gives 8, 9, 10 and 8, 10, 11.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  r.indexCount += 6;
}

void ColorMesh::Triangle(const ColorVertex& a, const ColorVertex& b, const ColorVertex& c) {
  MeshRange& r = Current();
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
  r.indexCount += 3;
}

}  // namespace platform
