/*
 * Each shortcut gives the generic To a component, a getter and setter for one value on it, a goal
 * and a duration, and because the lambdas hold the component by reference, the tween must end no
 * later than the component does.
 */
#include "platform/ui/ui_tweens.h"

namespace platform::tween {

Tween Fade(CanvasGroup& g, float goal, float duration) {
  return To<float>(g, [&g] { return g.alpha; }, [&g](float v) { g.alpha = v; }, goal, duration);
}

Tween Fade(Graphic& g, float goal, float duration) {
  return To<float>(g, [&g] { return g.color.a; }, [&g](float v) { g.color.a = v; }, goal, duration);
}

Tween ColorTo(Graphic& g, Color goal, float duration) {
  return To<Color>(g, [&g] { return g.color; }, [&g](Color v) { g.color = v; }, goal, duration);
}

Tween Fill(Image& image, float goal, float duration) {
  // Writes go through the setter, while the fades assign their field directly.
  return To<float>(image, [&image] { return image.fillAmount; }, [&image](float v) { image.SetFillAmount(v); }, goal,
                   duration);
}

Tween Size(RectTransform& rt, Vec2 goal, float duration) {
  return To<Vec2>(
      rt, [&rt] { return rt.sizeDelta(); }, [&rt](Vec2 v) { rt.SetSizeDelta(v); }, goal, duration);
}

Tween AnchorMove(RectTransform& rt, Vec2 goal, float duration) {
  return To<Vec2>(rt, [&rt] { return rt.anchoredPosition(); }, [&rt](Vec2 v) { rt.SetAnchoredPosition(v); }, goal,
                  duration);
}

}  // namespace platform::tween
