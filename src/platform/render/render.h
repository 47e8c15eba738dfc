#pragma once
// The renderer module: what game code and content use to put the world on screen.
//
//   - Components: MeshRenderer (a primitive), ModelRenderer (a model), DirectionalLight,
//     AmbientLight, Fog. Assets: Model, Material, Texture.
//   - The render world (render_world.h) batches what is enabled; it runs headless too.
//   - The window (window.h) and its render device (render_device.h) exist only in window mode.
//     The device draws the world, then the effects (particles, trails, lines, 3D texts, health
//     bars, outlines) and the UI (passes.h); both are built as triangles on the CPU
//     (effects_mesh.h, ui_mesh.h, text_layout.h), so what they draw can be checked headless.
//   - Screenshots (screenshot.h), PNG images (pixel_image.h) and text in a real font (font.h).
#include "platform/render/color_mesh.h"
#include "platform/render/effects_mesh.h"
#include "platform/render/font.h"
#include "platform/render/pixel_image.h"
#include "platform/render/lights.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"
#include "platform/render/register.h"
#include "platform/render/render_device.h"
#include "platform/render/render_world.h"
#include "platform/render/renderers.h"
#include "platform/render/screenshot.h"
#include "platform/render/text_layout.h"
#include "platform/render/texture.h"
#include "platform/render/ui_mesh.h"
#include "platform/render/view.h"
#include "platform/render/window.h"
