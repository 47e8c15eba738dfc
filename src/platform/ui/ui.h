#pragma once
// The UI module: canvases, rect transforms, graphics (images, texts), controls (buttons, sliders,
// pointer triggers), scroll views, layout groups, the UI particle emitter, sprites made from
// definitions, rich text, tween shortcuts and the UI server that lays out, routes pointer input
// and lists what to draw.
//
//   Object* canvasObj = engine.CreateObject("Canvas");
//   canvasObj->AddComponent<Canvas>();                      // 1920x1080 scaled to the screen
//   Object* b = engine.CreateObject("Button_Ok", canvasObj);
//   auto* rt = b->AddComponent<RectTransform>();
//   rt->SetSizeDelta({300, 120});
//   b->AddComponent<Image>();                               // the raycast target
//   b->AddComponent<Button>()->onClick.AddListener([] { /* ... */ });
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/particles.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_server.h"
#include "platform/ui/ui_tweens.h"
