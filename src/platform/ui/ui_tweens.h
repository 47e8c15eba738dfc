#pragma once
// Tween shortcuts for UI values, on the generic tween API. Each tween is bound to the component it
// changes, so killing by that component (or its destruction) stops it.
//
//   tween::Fade(*group, 1, 0.2f).SetUpdate(true);   // a panel fades in while time is stopped
//   tween::Fill(*image, 1, 3);
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace platform::tween {

// A canvas group's opacity.
Tween Fade(CanvasGroup& group, float goal, float duration);
// A graphic's alpha, or its whole colour.
Tween Fade(Graphic& graphic, float goal, float duration);
Tween ColorTo(Graphic& graphic, Color goal, float duration);
// An image's fill amount.
Tween Fill(Image& image, float goal, float duration);
// A rect's size delta, and its anchored position.
Tween Size(RectTransform& rect, Vec2 goal, float duration);
Tween AnchorMove(RectTransform& rect, Vec2 goal, float duration);

}  // namespace platform::tween
