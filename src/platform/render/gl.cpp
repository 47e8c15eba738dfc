/*
 * Holds the per-target choices for OpenGL: shader prefix, context check and context request, in
 * one branch for the browser and one for the desktop.
 */
#include "platform/render/gl.h"

#include <SDL.h>

namespace platform::gl {

#ifdef __EMSCRIPTEN__

// ES fragment shaders have no default float precision, and sampler2DShadow has none either, so
// both are declared here.
const char* const kShaderHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DShadow;\n";

std::string ContextError() { return {}; }  // a WebGL 2 context, or SDL made none at all

void RequestContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

#else

const char* const kShaderHeader = "#version 330 core\n";

std::string ContextError() {
  // The version is ten times the major plus the minor: 3.3 gives 33 and passes, 2.1 gives 21 and
  // is reported as "2.1".
  int v = epoxy_gl_version();
  if (v >= 33) return {};
  return "OpenGL 3.3 is not available (the context offers " + std::to_string(v / 10) + "." +
         std::to_string(v % 10) + ")";
}

void RequestContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

#endif

}  // namespace platform::gl
