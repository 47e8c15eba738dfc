#pragma once
// The modal message panel of a scene: a plain message with OK ("popup") or a confirmation with OK
// and Cancel ("popupConfirm").
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/engine_singleton.h"
#include "platform/ui/ui.h"

class Notice : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Notice";
  static void Describe(platform::TypeBuilder<Notice>& t);

  // The panel of the current scene; the last one created wins.
  static platform::EngineSingleton<Notice> notice;
  platform::Handle<platform::Object> popup;
  platform::Handle<platform::Object> popupConfirm;

  void NotifUp(std::string title, std::string desc);
  void NotifUpCostum(std::string title, std::string desc, std::shared_ptr<platform::Sprite> icon);
  void NotifUpConfirmRefund(std::string title, std::string desc, std::function<void()> action,
                            std::function<void()> cancelAction, std::string textNya);
  void HideNotif();
  void SetActivePopup(std::string status);

  // A message is showing (its overlay takes the touches).
  bool IsUp() const;
  // Escape (or a gamepad's Start): a confirmation is cancelled, a plain message acknowledged,
  // exactly as its buttons would.
  void Dismiss();
  // The notice is the topmost thing Escape closes. The pause panel, once the run has one, opens on
  // Escape only when this is false: the notice is up or took this frame's Escape, whichever of
  // the two components runs first.
  bool OwnsEscape() const;

  void OnWake() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  platform::Object* Under(platform::Object* popupObject, std::string_view path) const;
  void SetTexts(platform::Object* popupObject, const std::string& title, const std::string& desc);
  platform::Button* ButtonUnder(platform::Object* popupObject, std::string_view path) const;
  platform::CanvasGroup* overlay() const { return object().GetComponent<platform::CanvasGroup>(); }
  int64_t escapeFrame_ = -1;  // the frame whose Escape closed the notice
};
