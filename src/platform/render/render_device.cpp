/*
 * Draws an engine's collected frame with OpenGL: a depth-only shadow map first, then a list of
 * passes into a window or offscreen framebuffer. The constructor builds the programs, meshes and
 * textures, and a recorded error turns later drawing into a no-op. DrawToWindow and Capture both
 * go through DrawFrame, which refills one shared FrameData and hands it to the passes in order.
 * Instances travel through a single GL buffer that each upload overwrites, so the batches of one
 * upload must be drawn before the next upload starts. A small server holds a weak reference to the
 * device and calls it when the engine presents.
 */
#include "platform/render/render_device.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/quality.h"
#include "platform/render/gl.h"
#include "platform/render/passes.h"

namespace platform {

// A mat4 input takes four locations, so the columns travel as four vec4s and the shaders rebuild
// the matrix from them. The text carries no version line because Compile puts the shared header in
// front. The locations must agree with the pointers DrawBatch sets.
const char* const kInstanceModelAttributes = R"(layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
)";

namespace {

// Relies on kInstanceModelAttributes being placed before it for iModel0 to iModel3. Normals use
// their own matrix, because the model matrix would tilt them under uneven scale. iUv holds the
// scale in xy and the offset in zw: a coordinate of 0.5 with scale 2 and offset 0.25 becomes 1.25.
const char* kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iEmission;
layout(location = 12) in vec4 iUv;
uniform mat4 uViewProjection;
uniform mat4 uShadowViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec4 vShadow;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
  vUv = aUv * iUv.xy + iUv.zw;
  vColor = iColor;
  vEmission = iEmission.rgb;
  vShadow = uShadowViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

// Lit returns the lit share of four depth comparisons, placed 0.75 texel either way from the
// point; anything outside the shadow box counts as lit. With two of four taps lit and a strength
// of 0.6, shade is 1 - 0.6 * 0.5 = 0.7, which dims the directional light but not the ambient or
// the emission. Fog comes last and so covers emission too: with a range of 20 to 100, a point 60
// units away is half fog. The division by the range needs an end above the start, which
// CurrentLighting sees to.
const char* kLitFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec4 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowStrength;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

float Lit(vec3 n) {
  if (uShadows == 0) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // A steeper angle to the light needs a larger bias against self-shadowing.
  float slope = clamp(1.0 - dot(n, -uLightDirection), 0.0, 1.0);
  float bias = 0.0006 + 0.0024 * slope;
  vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
  float sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5) * texel * 1.5;
    sum += texture(uShadowMap, vec3(p.xy + o, p.z - bias));
  }
  return sum * 0.25;
}

void main() {
  vec4 base = vColor * texture(uTexture, vUv);
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  float shade = 1.0 - uShadowStrength * (1.0 - Lit(n));
  // Surfaces facing up catch a little more of the sky.
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 rgb = base.rgb * (ambient + uLightColor * diffuse * shade) + vEmission;
  if (uFog != 0) {
    float f = clamp((distance(vWorld, uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    rgb = mix(rgb, uFogColor, f);
  }
  fragColor = vec4(min(rgb, vec3(1.0)), clamp(base.a, 0.0, 1.0));
}
)";

// Reads the position and model matrix alone, so it can share the meshes' vertex arrays with the
// lit program; the other enabled attributes are simply ignored.
const char* kDepthVertex = R"(layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// The empty body is enough, since the rasteriser writes depth by itself and the shadow framebuffer
// has no colour attachment.
const char* kDepthFragment = R"(void main() {}
)";

// Returns 0 on failure with the compiler's log in `error`; on success the caller owns the shader
// and must delete it.
GLuint Compile(GLenum kind, std::initializer_list<const char*> source, std::string& error) {
  GLuint s = glCreateShader(kind);
  // The header must be the first string, as GLSL accepts a version line only ahead of other code.
  std::vector<const char*> parts{gl::kShaderHeader};
  parts.insert(parts.end(), source.begin(), source.end());
  // The null length array tells GL that each part ends at its terminating zero.
  glShaderSource(s, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned LinkProgram(std::initializer_list<const char*> vertex, std::initializer_list<const char*> fragment,
                     std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!f) {
    // The vertex shader has already compiled by now, so it must be released here or it would leak.
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it: GL frees it once the program that holds it is gone.
  // Doing this before the status check covers both outcomes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

namespace {

// Remembers uniform locations by name, so GL is asked once for each name. The answers belong to
// the program in `id`; giving that field another program later would leave stale locations in the
// map.
struct Program {
  GLuint id = 0;
  std::map<std::string, GLint, std::less<>> uniforms;
  GLint operator[](std::string_view name) {
    auto it = uniforms.find(name);
    // A name the program doesn't use is stored as -1, and the glUniform calls silently ignore that
    // location. Callers therefore need no check for a uniform the linker dropped.
    if (it == uniforms.end()) it = uniforms.emplace(std::string(name), glGetUniformLocation(id, std::string(name).c_str())).first;
    return it->second;
  }
};

// glm stores matrices column by column in one block, as GL expects, hence no transpose.
void SetMatrix(GLint at, const Mat4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, &m[0][0]); }
void SetVec3(GLint at, Vec3 v) { glUniform3f(at, v.x, v.y, v.z); }

}  // namespace

struct RenderDevice::Gpu {
  Program lit, depth;
  struct Mesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
  };
  Mesh meshes[kPrimitiveMeshCount];
  GLuint instances = 0;  // one buffer for every batch of a pass
  // Counted in bytes, not in instances.
  size_t instanceCapacity = 0;
  std::vector<Instance> staging;  // the instances of every batch of one upload, in order
  GLuint shadowTexture = 0, shadowFbo = 0;
  GLuint white = 0;
  int shadowSize = 0;  // texels a side of the shadow texture's storage
  // An offscreen colour and depth buffer, made or resized on use.
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    Vec2 size{0};
    bool complete = false;
    // Gives the target storage of the wanted size and says whether it can be drawn to. The GL
    // names are made once and kept; a new size only replaces the storage behind them. It leaves
    // framebuffer 0 bound after a resize, so callers bind the target themselves.
    bool Ensure(Vec2 want) {
      if (size != want) {
        if (!fbo) {
          glGenFramebuffers(1, &fbo);
          glGenRenderbuffers(1, &color);
          glGenRenderbuffers(1, &depth);
        }
        GLsizei w = static_cast<GLsizei>(want.x), h = static_cast<GLsizei>(want.y);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // Asked once per size: in a browser the question waits for the GPU process to answer,
        // which cost a scaled frame more than drawing it.
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Recorded even when the framebuffer is incomplete, so a failing size is not tried again
        // until another size is asked for.
        size = want;
      }
      return complete;
    }
    void Delete() {
      glDeleteFramebuffers(1, &fbo);
      glDeleteRenderbuffers(1, &color);
      glDeleteRenderbuffers(1, &depth);
    }
  };
  Target capture;  // screenshots
  Target scaled;  // frames drawn at less than the window's pixels, then stretched to it

  // The shadow texture's storage at `size` texels a side.
  void SizeShadowMap(int size) {
    // The framebuffer attachment and the sampling parameters belong to the texture name, so
    // replacing the storage keeps both. Without this early exit the storage would be allocated
    // anew each frame.
    if (size == shadowSize) return;
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadowSize = size;
  }
  // The weak reference lets a texture die while its GL copy is cached; TextureOf then finds it
  // expired and frees the copy. `version` is the version last uploaded.
  struct CachedTexture {
    std::weak_ptr<Texture> source;
    uint64_t version = 0;
    GLuint id = 0;
  };
  std::map<const Texture*, CachedTexture> textures;

  // Needs the GL context to be current. GL ignores the name 0 in delete calls, so objects that
  // were never made need no check.
  ~Gpu() {
    for (auto& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vertices);
      glDeleteBuffers(1, &m.indices);
    }
    glDeleteBuffers(1, &instances);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTexture);
    glDeleteTextures(1, &white);
    capture.Delete();
    scaled.Delete();
    for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
    glDeleteProgram(lit.id);
    glDeleteProgram(depth.id);
  }

  // Uploads the instances of every batch into one buffer; returns the first instance of each.
  std::vector<size_t> Upload(const std::vector<DrawBatch>& batches) {
    std::vector<size_t> first;
    size_t total = 0;
    for (auto& b : batches) {
      first.push_back(total);
      total += b.instances.size();
    }
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    // Reserving room for at least one instance keeps the buffer from having zero size when there
    // is nothing to draw.
    size_t bytes = std::max<size_t>(total, 1) * sizeof(Instance);
    // Growth at least doubles the capacity, so a slowly rising instance count does not set a new
    // size each frame. From 1000 bytes, a need of 1100 gives 2000, while a need of 5000 gives
    // 5000.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // Passing null hands the buffer fresh storage, so the driver need not wait for draws that
    // still read the old contents. This also means offsets from an earlier upload are no longer
    // valid.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    // One copy up instead of one a batch: in a browser each upload is a call into JavaScript
    // with a view made on the heap, which costs more than copying the instances here.
    staging.clear();
    for (auto& b : batches) staging.insert(staging.end(), b.instances.begin(), b.instances.end());
    if (!staging.empty())
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(staging.size() * sizeof(Instance)), staging.data());
    return first;
  }

  // Points a mesh's instance attributes at `first` in the instance buffer, then draws.
  void DrawBatch(const platform::DrawBatch& b, size_t first) {
    Mesh& m = meshes[static_cast<int>(b.mesh)];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    // GL 3.3 has no draw call with a base instance, so the ten pointers are moved to the batch's
    // start instead. Attribute 3 + i reads the Vec4 at index i of an Instance: with first = 5 and
    // i = 2 the offset is five instances plus 32 bytes. The fields of Instance must therefore stay
    // in the order of shader locations 3 to 12.
    for (int i = 0; i < 10; ++i) {
      auto offset = static_cast<uintptr_t>(first * sizeof(Instance) + static_cast<size_t>(i) * sizeof(Vec4));
      glVertexAttribPointer(static_cast<GLuint>(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<const void*>(offset));
    }
    // The null pointer is an offset of 0 into the index buffer that the vertex array remembers.
    glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances.size()));
  }
};

namespace {

// The world's surfaces: opaque batches, then blended ones without depth writes.
class WorldPass : public RenderPass {
 public:
  explicit WorldPass(RenderDevice::Gpu* gpu) : gpu_(gpu) {}
  int order() const override { return 0; }
  void Draw(RenderContext& ctx) override;

 private:
  // Not owned. RenderDevice declares gpu_ before passes_, so the passes are destroyed first and
  // this pointer outlives its use.
  RenderDevice::Gpu* gpu_;
};

}  // namespace

RenderDevice::RenderDevice(Engine& engine) : engine_(engine), gpu_(std::make_unique<Gpu>()) {
  // A failure here or in linking returns early with error_ set and passes_ empty. DrawFrame and
  // Capture test ok() before they touch the GL objects.
  error_ = gl::ContextError();
  if (!error_.empty()) return;
  Gpu& g = *gpu_;
  g.lit.id = LinkProgram({kInstanceModelAttributes, kLitVertex}, {kLitFragment}, error_);
  if (!g.lit.id) return;
  g.depth.id = LinkProgram({kInstanceModelAttributes, kDepthVertex}, {kDepthFragment}, error_);
  if (!g.depth.id) return;

  glGenBuffers(1, &g.instances);
  for (int i = 0; i < kPrimitiveMeshCount; ++i) {
    const MeshData& data = MeshOf(static_cast<PrimitiveMesh>(i));
    Gpu::Mesh& m = g.meshes[i];
    glGenVertexArrays(1, &m.vao);
    // The vertex array must be bound before the attribute and index buffer calls below, because it
    // is what records them.
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(), GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(data.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    // A divisor of 1 advances these attributes once an instance instead of once a vertex. Their
    // pointers are left for DrawBatch, which knows where a batch begins.
    for (GLuint a = 3; a < 13; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  // Unbound so that later index buffer binds cannot alter the last mesh.
  glBindVertexArray(0);

  glGenTextures(1, &g.white);
  glBindTexture(GL_TEXTURE_2D, g.white);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps; with a single level the texture would be
  // incomplete and would not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &g.shadowTexture);
  glBindTexture(GL_TEXTURE_2D, g.shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  g.shadowSize = kShadowMapSize;
  // Nearest: the lit shader takes its own taps around each texel, and WebGL's depth formats are
  // not filterable (a browser warns and may fall back to slow paths).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // sampler2DShadow needs compare mode: a lookup then returns 1 where the reference depth is at or
  // below the stored depth, and 0 where something nearer to the light was drawn.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &g.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTexture, 0);
  // With no colour attachment, the draw and read buffers must be set to none for desktop GL 3.3 to
  // accept the framebuffer as complete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) error_ = "the shadow map framebuffer is incomplete";
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // These go in without AddPass's sort, so the three lines must stay in ascending order().
  passes_.push_back(std::make_unique<WorldPass>(gpu_.get()));
  passes_.push_back(std::make_unique<EffectsPass>());
  passes_.push_back(std::make_unique<UiPass>());
}

// Defined here because destroying the unique_ptr needs the full definition of Gpu, which the
// header only declares.
RenderDevice::~RenderDevice() = default;

void RenderDevice::AddPass(std::unique_ptr<RenderPass> pass) {
  passes_.push_back(std::move(pass));
  // A stable sort keeps passes with equal order() in the sequence they were added.
  std::stable_sort(passes_.begin(), passes_.end(), [](auto& a, auto& b) { return a->order() < b->order(); });
}

unsigned RenderDevice::whiteTexture() const { return gpu_->white; }

// Leaves the texture bound to the active unit when it uploads, but not when the cached copy is
// still good. Callers therefore bind the returned name themselves.
unsigned RenderDevice::TextureOf(const std::shared_ptr<Texture>& texture) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return 0;
  auto& cache = gpu_->textures;
  // Textures that are gone free their GPU copies.
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
  // Expired entries are cleared before this lookup, because a new texture may be allocated at the
  // address of a dead one and would otherwise match its entry.
  Gpu::CachedTexture& c = cache[texture.get()];
  if (c.id && c.version == texture->version()) return c.id;
  if (!c.id) glGenTextures(1, &c.id);
  c.source = texture;
  c.version = texture->version();
  glBindTexture(GL_TEXTURE_2D, c.id);
  // Rows are read as tightly packed, with no padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  GLint mag = texture->smooth ? GL_LINEAR : GL_NEAREST;
  // The unsmoothed choice takes the nearest texel within a mipmap level but still blends two
  // levels, so texels stay crisp close up and the change between levels is gradual.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture->smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return c.id;
}

void RenderDevice::DrawFrame(unsigned framebuffer, Vec2 size) {
  if (!ok()) return;
  Gpu& g = *gpu_;
  // Reset for each frame, so the counts cover the shadow map and the passes of the latest
  // DrawFrame, whether it went to the window or to a capture.
  stats_ = {};
  std::optional<View> view = FindView(engine_, size);
  RenderWorld& world = engine_.ServerOf<RenderWorld>();
  if (view) {
    world.Collect(*view, frame_);
  } else {
    // Without a camera the passes still run, so the batches of the last frame have to be cleared
    // or they would linger in the shared frame data.
    frame_.view = View();
    frame_.lighting = world.CurrentLighting();
    frame_.batches.clear();
    frame_.shadowBatches.clear();
    frame_.instances = frame_.culled = 0;
  }
  stats_.instances = frame_.instances;
  stats_.culled = frame_.culled;

  // The shadow map.
  bool shadows = view && frame_.lighting.shadows && !frame_.shadowBatches.empty();
  if (shadows) {
    g.SizeShadowMap(frame_.lighting.shadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    glEnable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, so writes must be on before the clear or the old depths would
    // survive it.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);  // thin parts (quads, planes) cast from either side
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more so on steep faces, which works together
    // with the shader's bias against self-shadowing.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(g.depth.id);
    SetMatrix(g.depth["uViewProjection"], frame_.shadowViewProjection);
    std::vector<size_t> first = g.Upload(frame_.shadowBatches);
    for (size_t i = 0; i < frame_.shadowBatches.size(); ++i) {
      g.DrawBatch(frame_.shadowBatches[i], first[i]);
      ++stats_.drawCalls;
      stats_.shadowInstances += frame_.shadowBatches[i].instances.size();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // Tells the lit shader whether the map was drawn this frame. If the light wants shadows but
  // nothing casts them, this turns sampling off, so the map of an earlier frame is not read.
  frame_.lighting.shadows = shadows;

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  Color bg = view ? frame_.view.background : View().background;
  glClearColor(bg.r, bg.g, bg.b, 1);
  // Set again because the shadow step may have been skipped and this clear depends on it too.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  RenderContext ctx{engine_, *this, frame_, view.has_value(), size};
  for (auto& pass : passes_) pass->Draw(ctx);
  glBindVertexArray(0);
  glUseProgram(0);
}

void WorldPass::Draw(RenderContext& ctx) {
  if (!ctx.hasView || ctx.frame.batches.empty()) return;
  RenderDevice::Gpu& g = *gpu_;
  const FrameData& f = ctx.frame;
  const Lighting& l = f.lighting;
  // The uniform calls below act on the program in use, so this must come first.
  glUseProgram(g.lit.id);
  Program& p = g.lit;
  SetMatrix(p["uViewProjection"], f.view.viewProjection);
  SetMatrix(p["uShadowViewProjection"], f.shadowViewProjection);
  glUniform1i(p["uTexture"], 0);
  glUniform1i(p["uShadowMap"], 1);
  glUniform1i(p["uShadows"], l.shadows ? 1 : 0);
  glUniform1f(p["uShadowStrength"], l.shadowStrength);
  SetVec3(p["uLightDirection"], l.lightDirection);
  // A black light cancels the diffuse term, leaving ambient and emission.
  SetVec3(p["uLightColor"], l.hasLight ? l.lightColor : Vec3(0));
  SetVec3(p["uAmbient"], l.ambient);
  SetVec3(p["uEye"], f.view.eye);
  glUniform1i(p["uFog"], l.fog ? 1 : 0);
  SetVec3(p["uFogColor"], l.fogColor);
  glUniform2f(p["uFogRange"], l.fogStart, l.fogEnd);
  // The shadow map sits on unit 1, then unit 0 is made active again, because TextureOf and the
  // binds in the loop act on the active unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.shadowTexture);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // A mirrored view reverses the winding of triangles on screen, so the front face changes with
  // it; otherwise culling would remove the visible sides.
  glFrontFace(f.view.mirrored ? GL_CW : GL_CCW);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  std::vector<size_t> first = g.Upload(f.batches);
  bool blending = false;
  for (size_t i = 0; i < f.batches.size(); ++i) {
    const DrawBatch& b = f.batches[i];
    // Blend state is switched once and not switched back inside the loop. This relies on
    // Batcher::Finish placing the opaque batches first.
    if (b.transparent && !blending) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Blended surfaces still test against opaque depth, but they don't write their own, so one
      // does not hide another drawn after it.
      glDepthMask(GL_FALSE);
    }
    unsigned tex = ctx.device.TextureOf(b.texture);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : g.white);
    g.DrawBatch(b, first[i]);
    ctx.device.CountDrawCall();
  }
  // Puts back the state changed here, so the next pass does not start with depth writes off or
  // culling on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

// Replaces the contents of the shared instance buffer and binds no textures; a pass that wants one
// must bind it beforehand.
void RenderDevice::DrawInstances(const std::vector<DrawBatch>& batches) {
  std::vector<size_t> first = gpu_->Upload(batches);
  for (size_t i = 0; i < batches.size(); ++i) {
    // `first` has an entry for empty batches as well, so skipping one keeps the indices aligned.
    if (batches[i].instances.empty()) continue;
    gpu_->DrawBatch(batches[i], first[i]);
    CountDrawCall();
  }
  glBindVertexArray(0);
}

void RenderDevice::DrawToWindow(Vec2 size) {
  const Quality* q = engine_.server<Quality>();
  float scale = q ? std::clamp(q->params().renderScale, 0.25f, 1.0f) : 1.0f;
  // At a scale of 0.5, 1919 by 1080 is drawn at 959 by 540. The lower limit of 1 keeps a tiny
  // window from giving a target with no pixels.
  Vec2 drawn = glm::max(glm::floor(size * scale), Vec2(1));
  // Falls back to drawing straight into the window when scaling changes nothing or the offscreen
  // buffer cannot be made.
  if (scale >= 1 || drawn == size || !gpu_->scaled.Ensure(drawn)) return DrawFrame(0, size);
  DrawFrame(gpu_->scaled.fbo, drawn);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->scaled.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Only colour is copied; GL allows linear filtering in a blit for colour alone.
  glBlitFramebuffer(0, 0, static_cast<GLint>(drawn.x), static_cast<GLint>(drawn.y), 0, 0, static_cast<GLint>(size.x),
                    static_cast<GLint>(size.y), GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool RenderDevice::Capture(Vec2 size, PixelImage& out, std::string& error) {
  if (!ok()) {
    error = error_;
    return false;
  }
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  // Checked before Ensure, so an unusable size allocates nothing.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    error = "bad screenshot size " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  Gpu& g = *gpu_;
  if (!g.capture.Ensure(size)) {
    error = "the offscreen framebuffer is incomplete";
    return false;
  }
  // This is a full frame: it also replaces what stats() and lastFrame() report.
  DrawFrame(g.capture.fbo, size);
  out = PixelImage(w, h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.capture.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL returns the bottom row first, while the image keeps the top row first.
  out.FlipRows();
  // The frame is opaque whatever blended surfaces left in the alpha channel.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while capturing the frame";
    return false;
  }
  return true;
}

void RenderDevice::Finish() { glFinish(); }

namespace {

// The engine's hook to the window's device; the window owns the device, so a closed window
// simply stops the drawing.
class DevicePresenter : public Server {
 public:
  static constexpr Stage kStage = Stage::Rendering;
  explicit DevicePresenter(Engine& e) : engine(e) {}
  Engine& engine;
  std::weak_ptr<RenderDevice> device;
  void Present(const Clock&) override {
    // The locked pointer keeps the device alive until the frame is drawn.
    if (auto d = device.lock()) d->DrawToWindow(engine.screenSize());
  }
};

}  // namespace

RenderDevice* RenderDeviceOf(Engine& engine) {
  auto* p = engine.server<DevicePresenter>();
  // The temporary shared pointer ends with this statement, so the result is valid only while the
  // device's owner keeps it. Null means no presenter or no living device.
  return p ? p->device.lock().get() : nullptr;
}

void AttachRenderDevice(Engine& engine, std::weak_ptr<RenderDevice> device) {
  // An existing presenter is reused, so attaching again replaces the device instead of adding a
  // second one that would draw too.
  auto* p = engine.server<DevicePresenter>();
  if (!p) p = &engine.AddServer<DevicePresenter>(engine);
  p->device = std::move(device);
}

}  // namespace platform
