/*
 * Shows a message or a question over an overlay that the two pop-ups share. Each Notif call raises
 * the overlay, switches to its pop-up, fills in the texts and replaces the button listeners;
 * HideNotif lowers the overlay again. The overlay's blocksRaycasts also records whether a notice
 * is up, so it changes at once while the alpha may still be fading. Escape closes a notice through
 * Dismiss.
 */
#include "progress/notice.h"

#include "progress/sound.h"

using namespace platform;

platform::EngineSingleton<Notice> Notice::notice;

void Notice::Describe(TypeBuilder<Notice>& t) {
  t.Field("popup", &Notice::popup);
  t.Field("popupConfirm", &Notice::popupConfirm);
  t.Operation("HideNotif", &Notice::HideNotif);
  t.Operation("SetActivePopup", &Notice::SetActivePopup);
}

void Notice::OnWake() { notice = this; }

bool Notice::IsUp() const {
  const CanvasGroup* g = overlay();
  return g && g->blocksRaycasts;
}

void Notice::Dismiss() {
  // A question is closed unanswered: its "no" may throw something away (the unfinished run), and
  // only a tap on that button says so. A message is closed as its own button would.
  bool confirm = popupConfirm && popupConfirm->activeSelf();
  // NotifUp's listener hides the notice, so after this click IsUp is normally false at the check
  // below.
  if (!confirm)
    if (Button* b = ButtonUnder(popup.get(), "Button_Ok")) b->onClick.Invoke();
  // A button whose listeners were already cleared leaves the message up: close it anyway.
  if (IsUp()) HideNotif();
}

// Dismiss lowers the overlay within the frame, so the stored frame number keeps the key owned for
// the rest of it, and a caller that asks does not act on the same press.
bool Notice::OwnsEscape() const { return IsUp() || escapeFrame_ == engine().time().frameCount; }

void Notice::EveryFrame() {
  if (engine().input().GetKeyDown("Escape") && notice == this && IsUp()) {
    escapeFrame_ = engine().time().frameCount;
    Dismiss();
  }
}

void Notice::OnDestroy() {
  if (notice == this) notice = nullptr;
}

// A null pop-up gives null, so callers pass popup.get() unchecked. An exact path wins over the
// deeper search.
Object* Notice::Under(Object* popupObject, std::string_view path) const {
  if (!popupObject) return nullptr;
  if (Object* o = popupObject->Find(path)) return o;
  // A bare name may sit deeper in the pop-up's layout.
  return path.find('/') == std::string_view::npos ? popupObject->FindDeep(path) : nullptr;
}

Button* Notice::ButtonUnder(Object* popupObject, std::string_view path) const {
  Object* o = Under(popupObject, path);
  return o ? o->GetComponent<Button>() : nullptr;
}

void Notice::SetTexts(Object* p, const std::string& title, const std::string& desc) {
  if (Object* t = Under(p, "Text_Title"))
    if (auto* text = t->GetComponent<Text>()) text->text = title;
  if (Object* i = Under(p, "Text_Info")) {
    if (auto* text = i->GetComponent<Text>()) text->text = desc;
    i->SetActive(true);
  }
}

void Notice::SetActivePopup(std::string status) {
  if (status == "popup") {
    if (popup) popup->SetActive(true);
    if (popupConfirm) popupConfirm->SetActive(false);
  } else if (status == "popupConfirm") {
    if (popup) popup->SetActive(false);
    if (popupConfirm) popupConfirm->SetActive(true);
  }
}

void Notice::NotifUp(std::string title, std::string desc) {
  if (CanvasGroup* g = overlay()) {
    // Stops a fade still running from HideNotif, which would go on pulling the alpha to 0.
    tween::Kill(g);
    tween::Fade(*g, 1, 0.15f);  // game time: a message shown while time stands still waits for it
    g->blocksRaycasts = true;
  }
  SetActivePopup("popup");
  SetTexts(popup.get(), title, desc);
  if (Button* ok = ButtonUnder(popup.get(), "Button_Ok")) {
    // Without this each message would add another HideNotif, and one tap would play the click
    // several times.
    ok->onClick.RemoveAllListeners();
    ok->onClick.AddListener([self = Handle<Notice>(this)] {
      if (self) self->HideNotif();
    });
  }
}

void Notice::NotifUpCostum(std::string title, std::string desc, std::shared_ptr<Sprite> icon) {
  NotifUp(std::move(title), std::move(desc));
  if (Object* i = Under(popup.get(), "icon")) {
    i->SetActive(true);
    if (auto* image = i->GetComponent<Image>()) image->sprite = std::move(icon);
  }
}

void Notice::NotifUpConfirmRefund(std::string title, std::string desc, std::function<void()> action,
                                  std::function<void()> cancelAction, std::string textNya) {
  if (CanvasGroup* g = overlay()) {
    tween::Kill(g);
    // Set without a fade, so the question shows even while game time stands still.
    g->alpha = 1;
    g->blocksRaycasts = true;
  }
  SetActivePopup("popupConfirm");
  SetTexts(popupConfirm.get(), title, desc);
  Handle<Notice> self = this;
  if (Button* ok = ButtonUnder(popupConfirm.get(), "Button_Ok")) {
    ok->onClick.RemoveAllListeners();
    // Hiding is added before the action, so that an action that opens another notice is not
    // followed by a hide that closes it.
    ok->onClick.AddListener([self] {
      if (self) self->HideNotif();
    });
    ok->onClick.AddListener([action] {
      if (action) action();
    });
  }
  if (Object* cash = Under(popupConfirm.get(), "Button_Ok/GroupCash")) {
    cash->SetActive(true);
    // The label must be the first child and carry a Text; otherwise textNya is not shown.
    if (!cash->children().empty())
      if (auto* label = cash->children().front()->GetComponent<Text>()) label->text = textNya;
  }
  if (Button* cancel = ButtonUnder(popupConfirm.get(), "Button_Cancel")) {
    cancel->onClick.RemoveAllListeners();
    cancel->onClick.AddListener([self] {
      if (self) self->HideNotif();
    });
    cancel->onClick.AddListener([cancelAction] {
      if (cancelAction) cancelAction();
    });
  }
}

void Notice::HideNotif() {
  PlaySound("Click");
  if (CanvasGroup* g = overlay()) {
    tween::Kill(g);
    tween::Fade(*g, 0, 0.15f).SetUpdate(true);
    g->blocksRaycasts = false;
  }
  // Only the message's button is cleared; the question's listeners stay until the next question
  // replaces them.
  if (Button* ok = ButtonUnder(popup.get(), "Button_Ok")) ok->onClick.RemoveAllListeners();
  if (Object* image = Under(popupConfirm.get(), "Button_Ok/GroupCash/Image")) image->SetActive(true);
}
