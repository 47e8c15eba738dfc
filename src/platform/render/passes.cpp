#include "platform/render/passes.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl.h"
#include "platform/render/effects_mesh.h"
#include "platform/render/ui_mesh.h"

namespace platform {

namespace {

// The outline: the back faces of the outlined primitives pushed out by a number of pixels on the
// screen, in one colour; the object's own front faces cover all but the rim. Pushing along the
// direction from the primitive's centre (every primitive is centred on its origin) keeps the
// rim closed at a box's corners, where face normals would split it.
const char* kOutlineVertex = R"(layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform vec2 uViewport;
uniform float uWidth;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 clip = uViewProjection * model * vec4(aPosition, 1.0);
  vec2 out2 = (uViewProjection * vec4(mat3(model) * aPosition, 0.0)).xy;
  if (dot(out2, out2) > 1e-12) {
    // Out to the square rather than the circle: a box's corners move the full width along both
    // axes, so its edges move out by the width and not by 0.7 of it.
    vec2 d = normalize(out2);
    d /= max(abs(d.x), abs(d.y));
    clip.xy += d * uWidth * 2.0 / uViewport * clip.w;
  }
  gl_Position = clip;
}
)";

const char* kOutlineFragment = R"(uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

}  // namespace

EffectsPass::~EffectsPass() {
  if (outlineProgram_) glDeleteProgram(outlineProgram_);
}

void EffectsPass::DrawOutlines(RenderContext& ctx) {
  FxServer* fx = ctx.engine.server<FxServer>();
  if (!fx || fx->All<Outline>().empty() || outlineFailed_) return;
  if (!outlineProgram_) {
    std::string error;
    outlineProgram_ = LinkProgram({kInstanceModelAttributes, kOutlineVertex}, {kOutlineFragment}, error);
    if (!outlineProgram_) {
      outlineFailed_ = true;
      return;
    }
    viewProjectionAt_ = glGetUniformLocation(outlineProgram_, "uViewProjection");
    viewportAt_ = glGetUniformLocation(outlineProgram_, "uViewport");
    colorAt_ = glGetUniformLocation(outlineProgram_, "uColor");
    widthAt_ = glGetUniformLocation(outlineProgram_, "uWidth");
  }
  glUseProgram(outlineProgram_);
  const Mat4& vp = ctx.frame.view.viewProjection;
  glUniformMatrix4fv(viewProjectionAt_, 1, GL_FALSE, &vp[0][0]);
  glUniform2f(viewportAt_, ctx.targetSize.x, ctx.targetSize.y);
  GLint colorAt = colorAt_;
  GLint widthAt = widthAt_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glFrontFace(ctx.frame.view.mirrored ? GL_CW : GL_CCW);
  bool blending = false;
  for (const Outline* o : fx->All<Outline>()) {
    if (!o->visible() || o->color.a <= 0 || !(o->width > 0)) continue;
    OutlineBatches(*o, batches_);
    if (batches_.empty()) continue;
    if (o->color.a < 0.999f && !blending) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      blending = true;
    }
    glUniform4f(colorAt, o->color.r, o->color.g, o->color.b, o->color.a);
    glUniform1f(widthAt, o->width);
    ctx.device.DrawInstances(batches_);
  }
  DrawHiddenShapes(ctx, *fx, widthAt, colorAt);
  glDisable(GL_BLEND);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

// The see-through pass: the front faces of an outlined object that lie behind what the world drew
// there (depth greater than the buffer's) are drawn flat in its hidden colour, over the wall.
void EffectsPass::DrawHiddenShapes(RenderContext& ctx, FxServer& fx, int widthAt, int colorAt) {
  bool any = false;
  for (const Outline* o : fx.All<Outline>()) {
    if (!o->visible() || o->hiddenColor.a <= 0) continue;
    OutlineBatches(*o, batches_);
    if (batches_.empty()) continue;
    if (!any) {
      any = true;
      glCullFace(GL_BACK);
      glDepthFunc(GL_GREATER);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glUniform1f(widthAt, 0);
      // Pulled towards the camera by about half a metre at the run's camera distance, so the
      // object's own parts (an arm behind the body) do not count as hiding it.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -4000.0f);
    }
    glUniform4f(colorAt, o->hiddenColor.r, o->hiddenColor.g, o->hiddenColor.b, o->hiddenColor.a);
    ctx.device.DrawInstances(batches_);
  }
  if (any) glDisable(GL_POLYGON_OFFSET_FILL);
}

void EffectsPass::Draw(RenderContext& ctx) {
  if (!ctx.hasView) return;
  DrawOutlines(ctx);
  BuildEffectsMesh(ctx.engine, ctx.frame.view, ctx.targetSize, mesh_);
  drawer_.Draw(ctx, mesh_, ctx.frame.view.viewProjection, ctx.targetSize);
}

void UiPass::Draw(RenderContext& ctx) {
  BuildUiMesh(ctx.engine, mesh_, &layouts_);
  Vec2 screen = glm::max(ctx.engine.screenSize(), Vec2(1));
  Mat4 ortho = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
  drawer_.Draw(ctx, mesh_, ortho, screen);
}

}  // namespace platform
