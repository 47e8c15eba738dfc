/*
 * Draws a coloured mesh built on the CPU by streaming its vertices and indices into two GL buffers
 * and issuing one draw call per visible range. The shader, buffers and dot texture are made on the
 * first draw that has something to show; font and sprite textures follow when a range first names
 * them. Drawing also drops the textures of expired sprites, and it tracks the GL state it sets so
 * that neighbouring ranges share it.
 */
#include "platform/render/overlay_gpu.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/gl.h"
#include "platform/ui/sprite.h"

namespace platform {

namespace {

// The attribute locations 0, 1 and 2 must match the pointers set in Ready.
const char* kVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* kFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
  if (fragColor.a <= 0.002) discard;
}
)";

// Leaves the new texture bound on the active unit.
GLuint Upload(int w, int h, const uint8_t* rgba, bool smooth) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  // There are no mipmaps, and GL's default minifying filter needs them: without this the texture
  // would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Clamping keeps linear filtering at one edge from mixing in texels of the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

// A white disc that fades out towards its rim: what a particle looks like.
std::vector<uint8_t> DotPixels(int side) {
  // Colour stays white even where alpha is 0, so filtering at the rim does not darken it.
  std::vector<uint8_t> px(static_cast<size_t>(side * side) * 4, 255);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(side) * 2 - 1;
      float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      // Solid up to half the radius, then a squared fall-off: at r = 0.75, a is 0.5 and the stored
      // alpha is 0.25 x 255, rounded to 64.
      float a = std::clamp((1 - r) / 0.5f, 0.0f, 1.0f);
      px[static_cast<size_t>(y * side + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * a * 255));
    }
  return px;
}

}  // namespace

MeshDrawer::~MeshDrawer() {
  // Textures are only uploaded after Ready has succeeded, so without a program there is nothing to
  // free.
  if (!program_) return;
  glDeleteProgram(program_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vertices_);
  glDeleteBuffers(1, &indices_);
  glDeleteTextures(1, &dot_);
  for (auto& [key, t] : sprites_) glDeleteTextures(1, &t.id);
  for (auto& [key, id] : fonts_) glDeleteTextures(1, &id);
}

bool MeshDrawer::Ready(std::string& error) {
  if (program_) return true;
  // A failed link is remembered, so it is not tried again on every draw; `error` is filled only by
  // the first attempt.
  if (failed_) return false;
  program_ = LinkProgram({kVertex}, {kFragment}, error);
  if (!program_) {
    failed_ = true;
    return false;
  }
  matrixAt_ = glGetUniformLocation(program_, "uMatrix");
  textureAt_ = glGetUniformLocation(program_, "uTexture");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vertices_);
  glGenBuffers(1, &indices_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  // The vertex array records this binding, so it must be bound before the index buffer is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<const void*>(offsetof(ColorVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<const void*>(offsetof(ColorVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<const void*>(offsetof(ColorVertex, color)));
  // Unbound before other code binds an index buffer, which would otherwise replace the one
  // recorded here.
  glBindVertexArray(0);
  std::vector<uint8_t> dot = DotPixels(32);
  dot_ = Upload(32, 32, dot.data(), true);
  return true;
}

unsigned MeshDrawer::TextureOf(RenderContext& ctx, const MeshTexture& t) {
  switch (t.kind) {
    case MeshTexture::Kind::White: return ctx.device.whiteTexture();
    case MeshTexture::Kind::Dot: return dot_;
    case MeshTexture::Kind::Font: {
      if (!t.font) return ctx.device.whiteTexture();
      // A font seen for the first time gets a 0 entry, which is no texture name and so means not
      // uploaded yet.
      unsigned& id = fonts_[t.font];
      if (!id) {
        // Coverage becomes the alpha of white, so that the vertex colour tints the glyphs.
        const auto& cover = t.font->atlas();
        std::vector<uint8_t> rgba(cover.size() * 4, 255);
        for (size_t i = 0; i < cover.size(); ++i) rgba[i * 4 + 3] = cover[i];
        id = Upload(t.font->atlasWidth(), t.font->atlasHeight(), rgba.data(), true);
      }
      return id;
    }
    case MeshTexture::Kind::Sprite: {
      const Sprite* s = t.sprite.get();
      if (!s || s->width() <= 0 || s->height() <= 0) return ctx.device.whiteTexture();
      SpriteTexture& c = sprites_[s];
      // Rasterize makes new pixels: a new buffer or a new size means a new upload.
      if (c.id && c.pixels == s->pixels().data() && c.width == s->width() && c.height == s->height()) return c.id;
      if (c.id) glDeleteTextures(1, &c.id);
      // The weak reference does not keep the sprite alive; it lets Draw notice that the sprite is
      // gone.
      c.source = t.sprite;
      c.pixels = s->pixels().data();
      c.width = s->width();
      c.height = s->height();
      c.id = Upload(s->width(), s->height(), s->pixels().data(), true);
      return c.id;
    }
  }
  return ctx.device.whiteTexture();
}

void MeshDrawer::Draw(RenderContext& ctx, const ColorMesh& mesh, const Mat4& matrix, Vec2 screen) {
  if (mesh.indices.empty()) return;
  std::string error;
  if (!Ready(error)) return;
  // Sprites that are gone free their GPU copies.
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    // Erasing yields the next entry, so only the other branch steps forward.
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
  glUseProgram(program_);
  glUniformMatrix4fv(matrixAt_, 1, GL_FALSE, &matrix[0][0]);
  glUniform1i(textureAt_, 0);
  // Unit 0 has to be active before the loop, since both the binds there and any upload inside
  // TextureOf act on the active unit.
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  size_t vbytes = mesh.vertices.size() * sizeof(ColorVertex), ibytes = mesh.indices.size() * sizeof(uint32_t);
  // Orphaning the buffers each frame keeps the driver from waiting on the previous frame.
  vertexCapacity_ = std::max(vertexCapacity_, vbytes);
  // The capacity only grows: after a mesh of 1000 bytes, one of 400 still allocates 1000 and fills
  // the first 400.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), mesh.vertices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  indexCapacity_ = std::max(indexCapacity_, ibytes);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), mesh.indices.data());

  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.5 over 1
  // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  // Ranges may test against the scene's depth but do not write it, so see-through triangles do not
  // cut holes in those drawn later.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  // Scales clip rects from screen to target pixels; the lower limit of 1 avoids dividing by a zero
  // screen size.
  Vec2 toTarget = ctx.targetSize / glm::max(screen, Vec2(1));
  // Only what changes from range to range is set: in a browser every call crosses into
  // JavaScript and the GPU process's queue, and most ranges share their state.
  glDisable(GL_DEPTH_TEST);
  // The tracked flags start as false, so GL must really be in that state first.
  glDisable(GL_SCISSOR_TEST);
  bool depthTest = false, scissor = false;
  // No real box has a negative width, so the first clipped range always sets its box.
  glm::ivec4 scissorBox{-1};
  unsigned bound = 0;
  for (const MeshRange& r : mesh.ranges) {
    if (r.indexCount == 0) continue;
    if (r.depthTest != depthTest) {
      depthTest = r.depthTest;
      if (depthTest) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
    }
    if (r.clipped) {
      // Rounding outwards keeps partly covered pixels: at scale 2, a clip from 10.3 to 30.1
      // becomes 20.6 to 60.2, then 20 to 61.
      Vec2 lo = glm::floor(r.clipMin * toTarget), hi = glm::ceil(r.clipMax * toTarget);
      // An empty rect hides the whole range, and glScissor rejects negative sizes.
      if (hi.x <= lo.x || hi.y <= lo.y) continue;
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glm::ivec4 box(static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x - lo.x),
                     static_cast<int>(hi.y - lo.y));
      if (box != scissorBox) glScissor(box.x, box.y, box.z, box.w);
      scissorBox = box;
    } else if (scissor) {
      // scissorBox is kept, because GL remembers the box while the test is off.
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    // If this uploads, the returned texture is the one just bound, so `bound` still matches GL
    // afterwards.
    unsigned texture = TextureOf(ctx, r.texture);
    if (texture != bound) glBindTexture(GL_TEXTURE_2D, texture);
    bound = texture;
    // The last argument is a byte offset into the bound index buffer: firstIndex 6 means byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(r.firstIndex) * sizeof(uint32_t)));
    ctx.device.CountDrawCall();
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  // Depth writes must come back on, since a later depth clear obeys this mask too.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace platform
