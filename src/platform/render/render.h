#pragma once
// The renderer module: what game code and content use to put the world on screen.
//
//   - Components: MeshRenderer (a primitive), ModelRenderer (a model), DirectionalLight,
//     AmbientLight, Fog. Assets: Model, Material, Texture.
//   - The render world (render_world.h) batches what is enabled; it runs headless too.
//   - The window (window.h) and its render device (render_device.h) exist only in window mode;
//     draw passes for effects and the UI plug into the device.
//   - Screenshots (screenshot.h), PNG images (image.h) and text in a real font (font.h).
#include "platform/render/font.h"
#include "platform/render/image.h"
#include "platform/render/lights.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"
#include "platform/render/register.h"
#include "platform/render/render_device.h"
#include "platform/render/render_world.h"
#include "platform/render/renderers.h"
#include "platform/render/screenshot.h"
#include "platform/render/texture.h"
#include "platform/render/view.h"
#include "platform/render/window.h"
