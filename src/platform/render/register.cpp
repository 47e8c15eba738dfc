/*
 * Registers the render world as a server, then the renderer's assets and components, in a single
 * call; a type missing from this list is not registered by it.
 */
#include "platform/render/register.h"

#include "platform/render/lights.h"
#include "platform/render/material.h"
#include "platform/render/model.h"
#include "platform/render/render_world.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"

namespace platform {

void RegisterRenderTypes() {
  RegisterServer<RenderWorld>();
  Register<Texture>();
  Register<Material>();
  Register<Model>();
  Register<MeshRenderer>();
  Register<ModelRenderer>();
  Register<DirectionalLight>();
  Register<AmbientLight>();
  Register<Fog>();
}

}  // namespace platform
