/*
 * Turns a Play or PlayText call into a floating text, a shake, or both. The text is an object of
 * its own, which FloatingText moves, fades and finally destroys without the player. The shake runs
 * in the effects server under the player's pointer, by which Stop, isShaking and disabling find it
 * again.
 */
#include "platform/fx/feedback.h"

#include <algorithm>

#include "platform/fx/text3d.h"

namespace platform {

void FloatingTextSettings::Describe(TypeBuilder<FloatingTextSettings>& t) {
  t.Field("enabled", &FloatingTextSettings::enabled);
  t.Field("text", &FloatingTextSettings::text);
  t.Field("offset", &FloatingTextSettings::offset);
  t.Field("spread", &FloatingTextSettings::spread);
  t.Field("rise", &FloatingTextSettings::rise);
  t.Field("duration", &FloatingTextSettings::duration);
  t.Field("size", &FloatingTextSettings::size);
  t.Field("color", &FloatingTextSettings::color);
  t.Field("awayFromTag", &FloatingTextSettings::awayFromTag);
  t.Field("drift", &FloatingTextSettings::drift);
  t.Field("pop", &FloatingTextSettings::pop);
}

void FeedbackPlayer::Describe(TypeBuilder<FeedbackPlayer>& t) {
  t.Field("floatingText", &FeedbackPlayer::floatingText);
  t.Field("shake", &FeedbackPlayer::shake);
  t.Field("unscaledTime", &FeedbackPlayer::unscaledTime);
  t.Operation("Play", &FeedbackPlayer::Play);
  t.Operation("PlayText", &FeedbackPlayer::PlayText);
  t.Operation("Stop", &FeedbackPlayer::Stop);
}

void FeedbackPlayer::Play() { Run(floatingText.text); }
void FeedbackPlayer::PlayText(std::string text) { Run(text); }

void FeedbackPlayer::Run(const std::string& text) {
  if (!isActiveAndEnabled()) return;
  Engine& e = engine();
  // Kept for Stop and isShaking; until a Run gets this far they do nothing or answer false.
  server_ = &FxServer::Of(e);
  if (floatingText.enabled) {
    const FloatingTextSettings& f = floatingText;
    Vec3 at = object().position() + f.offset;
    // Maps a draw from 0..1 to -1..1: with spread 0.5, a draw of 0.75 shifts the start 0.25 to the
    // object's right.
    if (f.spread > 0) at += object().right() * ((server_->Random01() * 2 - 1) * f.spread);
    Object* o = e.CreateObject("FloatingText");
    o->SetPosition(at);
    auto* label = o->AddComponent<Text3D>();
    label->text = text;
    label->size = f.size;
    label->color = f.color;
    // Added after the label is filled in, since OnStart takes the label's alpha and size as
    // starting values.
    auto* mover = o->AddComponent<FloatingText>();
    mover->rise = f.rise;
    mover->duration = f.duration;
    mover->unscaledTime = unscaledTime;
    mover->pop = f.pop;
    if (f.drift != 0 && !f.awayFromTag.empty())
      if (Object* from = e.FindWithTag(f.awayFromTag)) {
        Vec3 away = at - from->position();
        away.y = 0;
        // Right above or below the tagged object there is no ground direction to normalize, so the
        // text only rises.
        if (glm::length(away) > 1e-4f) mover->drift = glm::normalize(away) * f.drift;
      }
  }
  if (shake.enabled) {
    Object* target = shake.target ? shake.target.get() : &object();
    server_->StartShake(*target, shake, this, unscaledTime);
  }
}

void FeedbackPlayer::Stop() {
  if (server_) server_->StopShakes(this);
}

bool FeedbackPlayer::isShaking() const { return server_ && server_->IsShaking(this); }

void FeedbackPlayer::OnDisable() { Stop(); }

// ---- The floating text ----

void FloatingText::Describe(TypeBuilder<FloatingText>& t) {
  t.Field("rise", &FloatingText::rise);
  t.Field("duration", &FloatingText::duration);
  t.Field("unscaledTime", &FloatingText::unscaledTime);
  t.Field("drift", &FloatingText::drift);
  t.Field("pop", &FloatingText::pop);
}

void FloatingText::OnStart() {
  start_ = object().position();
  if (auto* label = object().GetComponent<Text3D>()) {
    startAlpha_ = label->color.a;
    startSize_ = label->size;
  }
}

void FloatingText::EveryFrame() {
  const Clock& c = engine().time();
  elapsed_ += unscaledTime ? c.unscaledDeltaTime : c.deltaTime;
  float t = progress();
  // Quick at first, settling at the top.
  float eased = 1 - (1 - t) * (1 - t);
  // At t = 0.5 eased is 0.75, so three quarters of the way is done by half time.
  object().SetPosition(start_ + Vec3{0, rise * eased, 0} + drift * eased);
  if (auto* label = object().GetComponent<Text3D>()) {
    label->color.a = startAlpha_ * (1 - t);
    // With pop 0.5 the size is 1.5 times at t = 0, 1.25 at 0.1 and plain from 0.2 on.
    label->size = startSize_ * (1 + pop * std::max(0.0f, 1 - t * 5));
  }
  // A duration of 0 or less makes progress 1 at once, so the object goes on its first frame.
  if (t >= 1) engine().Destroy(&object());
}

}  // namespace platform
