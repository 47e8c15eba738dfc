/*
 * Enters the UI server, then the UI component and asset types, in one call.
 */
#include "platform/ui/register.h"

#include "platform/ui/ui.h"

namespace platform {

void RegisterUiTypes() {
  RegisterServer<UiServer>();
  Register<RectTransform>();
  Register<Canvas>();
  Register<CanvasGroup>();
  Register<Image>();
  Register<Text>();
  Register<Sprite>();
  Register<Button>();
  Register<Slider>();
  Register<PointerTrigger>();
  Register<ScrollRect>();
  Register<RectMask>();
  Register<LayoutElement>();
  // Only concrete groups are listed: LayoutGroup is abstract, and LinearLayoutGroup has a
  // protected constructor.
  Register<HorizontalLayoutGroup>();
  Register<VerticalLayoutGroup>();
  Register<GridLayoutGroup>();
  Register<ContentSizeFitter>();
  Register<UiParticleEmitter>();
}

}  // namespace platform
