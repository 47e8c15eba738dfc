#pragma once
// The OpenGL the renderer draws with: OpenGL 3.3 core through libepoxy on the desktop, WebGL 2
// (OpenGL ES 3.0) in the browser. The renderer uses only what both have; the few things that
// still differ between the two targets are chosen here, once.
#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace platform::gl {

// The first lines of every shader: the language version and, on ES, the default precisions.
// Shader sources start after them, so one source serves both targets.
extern const char* const kShaderHeader;

// Empty when the current context can run the renderer, else why not.
std::string ContextError();

// Asks the window system for a context the renderer can use (SDL attributes set before the
// window is made).
void RequestContext();

}  // namespace platform::gl
