/*
 * Builds the kit's recurring motions from the platform's tweens, works out where goods sit in a
 * pile, and plays scale feedbacks. The tween helpers start a motion and return at once; what has
 * to follow runs in a completion callback. The callbacks built here test a handle first, because
 * the object may be freed while the tween runs. Feedbacks go through Play, which completes the
 * object's running tweens before the concrete kind starts its own.
 */
#include "kit/helpers.h"

#include <cmath>
#include <memory>

#include "kit/pickables.h"

namespace Pellacore::Tamblewick::Helpers {

using platform::Ease;
using platform::Handle;
using platform::Object;
using platform::Sequence;
using platform::Tween;
using platform::Vec3;
namespace tween = platform::tween;

// The jump and the half turn are two separate tweens that start together and last equally long.
// Neither is returned, so a caller can stop them only through the object.
void TweenHelper::Jump(Object& item, Vec3 target, float duration) {
  tween::Jump(item, target, 1, 1, duration);
  tween::LocalRotate(item, {0, 180, 0}, duration);
}

// Reads the target's position once; a target that moves afterwards is not followed.
Sequence TweenHelper::Jump(Object& transform, Object& targetPoint) {
  return Jump(transform, targetPoint.position(), 1, 1, 1);
}

Sequence TweenHelper::Jump(Object& transform, Vec3 targetPoint, float jumpPower, int numJumps, float duration) {
  Sequence s = tween::NewSequence(transform);
  s.Append(tween::Jump(transform, targetPoint, jumpPower, numJumps, duration).SetEase(Ease::Linear));
  return s;
}

// Unlike the overload without a callback, this one leaves the jump at its default ease.
Sequence TweenHelper::Jump(Object& transform, Vec3 targetPoint, float jumpPower, int numJumps, float duration,
                           std::function<void()> onComplete) {
  Sequence s = tween::NewSequence(transform);
  s.Append(tween::Jump(transform, targetPoint, jumpPower, numJumps, duration));
  s.OnComplete(std::move(onComplete));
  return s;
}

// The shrinking is appended, so the good returns to its pool 0.2 seconds after landing: a jump of
// 0.4 seconds takes 0.6 in all.
Sequence TweenHelper::JumpToDisappearIntoPool(Pickables::Pickable& pickable, Vec3 targetPoint, float jumpPower,
                                              int numJumps, float duration) {
  Object& o = pickable.object();
  Sequence s = tween::NewSequence(o);
  s.Append(tween::Jump(o, targetPoint, jumpPower, numJumps, duration).SetEase(Ease::Linear));
  s.Append(DisappearSlowlyToPool(pickable));
  return s;
}

// The scale is left at the smallest value when the good is released; it is not set back here.
Tween TweenHelper::DisappearSlowlyToPool(Pickables::Pickable& pickable) {
  Handle<Pickables::Pickable> p(&pickable);
  return tween::Scale(pickable.object(), Vec3(kSmallestScale), 0.2f).OnComplete([p] {
    if (p) p->ReleaseToPool();
  });
}

// Activated before the tween so that the growth can be seen. It grows from the scale the object
// has at that moment, which is not reset here.
Tween TweenHelper::ShowSlowly(Object& transform, Vec3 targetScale, float duration, std::function<void()> onComplete) {
  transform.SetActive(true);
  return tween::Scale(transform, targetScale, duration).SetEase(Ease::OutBack, 2).OnComplete(std::move(onComplete));
}

Tween TweenHelper::DisappearSlowly(Object& transform) {
  Handle<Object> h(&transform);
  return tween::Scale(transform, Vec3(kSmallestScale), 0.2f).OnComplete([h] {
    if (h) h->SetActive(false);
  });
}

// Does not deactivate the object, unlike the overload without a duration; that is left to the
// callback.
Tween TweenHelper::DisappearSlowly(Object& transform, float duration, std::function<void()> onCompleted) {
  return tween::Scale(transform, Vec3(kSmallestScale), duration)
      .SetEase(Ease::InBack, 2)
      .OnComplete(std::move(onCompleted));
}

// The new parent has to be set first, since the jump ends at local zero, which is then the
// parent's origin. Jump and shrinking both take 0.4 seconds, so the object vanishes as it arrives.
void TweenHelper::SetParentAndJump(Object& transform, Object& to, std::function<void()> onJumped) {
  transform.SetParent(&to, true);
  tween::LocalJump(transform, Vec3(0), 1, 1, 0.4f).OnComplete(std::move(onJumped));
  Handle<Object> h(&transform);
  tween::Scale(transform, Vec3(0.00001f), 0.4f).SetEase(Ease::InBack, 5).OnComplete([h] {
    if (h) h->SetActive(false);
  });
}

// Moves to the target while scaling to full size, then shrinks while flying to the parent's
// origin. The steps add up to more than the duration: with 0.6 seconds the first part ends at
// 0.18, the flight at 0.6, and the shrinking and the callback come at 0.78.
Sequence TweenHelper::MoveUI(Object& trans, Vec3 target, float duration, std::function<void()> onComplete) {
  Sequence s = tween::NewSequence(trans);
  s.Append(tween::Move(trans, target, 0.3f * duration));
  s.Join(tween::Scale(trans, 1.0f, 0.3f * duration));
  s.Append(tween::Scale(trans, 0.5f, duration).SetEase(Ease::InBack, 5));
  s.Join(tween::LocalMove(trans, Vec3(0), 0.7f * duration).SetEase(Ease::InQuart));
  s.AppendCallback(std::move(onComplete));
  return s;
}

// Counts from what is collected up to what can be paid. With 100 required, 30 collected and 50
// owned, 50 is less than the missing 70, so the target is 80 and the time is 0.8 of spendingSpeed.
// The tween is handed back through the reference, so the caller can stop it.
void TweenHelper::SpendResource(int requiredResource, int collectedResource, int myResource,
                                Tween& resourceSpendingTween, float spendingSpeed, Ease resourceSpendEase,
                                std::function<void(int)> onTweenUpdate) {
  const int target =
      myResource < requiredResource - collectedResource ? collectedResource + myResource : requiredResource;
  // A requirement of 0 would divide by zero, so it gets a duration of 0.
  const float duration =
      requiredResource != 0 ? static_cast<float>(target) / static_cast<float>(requiredResource) * spendingSpeed : 0;
  // Each whole number on the way, once.
  auto last = std::make_shared<int>(collectedResource);
  // The last number is held by a shared pointer because a std::function may be copied, and the
  // copies must agree on it.
  resourceSpendingTween = tween::Float(static_cast<float>(collectedResource), static_cast<float>(target), duration,
                                       [last, update = std::move(onTweenUpdate)](float v) {
                                         int now = static_cast<int>(v);
                                         // The callback gets the running total, not the increase.
                                         // The starting number is not reported, and a frame that
                                         // moves from 30.2 to 33.7 reports 33 alone.
                                         if (now == *last) return;
                                         *last = now;
                                         if (update) update(now);
                                       })
                              .SetEase(resourceSpendEase);
}

Tween TweenHelper::PunchScale(Object& trans, Vec3 targetScale, float duration) {
  return tween::PunchScale(trans, targetScale, duration, 2, 1);
}

Tween TweenHelper::ShakeScale(Object& trans, Vec3 targetScale, float duration) {
  return tween::ShakeScale(trans, targetScale, duration, 10, 90, true);
}

void TweenHelper::CompleteAll(Object& transform) { tween::Complete(transform); }

void TweenHelper::KillAllTweens(Object& transform) { tween::Kill(transform); }

// The sequence is not tied to an object, so killing an object's tweens does not stop it. Callbacks
// have to check for themselves that what they use still exists.
Tween TweenHelper::DelayedCall(float delay, std::function<void()> callback) {
  Sequence s = tween::NewSequence();
  s.AppendInterval(delay).AppendCallback(std::move(callback));
  s.SetUpdate(true);
  return s;
}

void RowColumnHeight::Describe(platform::TypeBuilder<RowColumnHeight>& t) {
  t.Field("RowCount", &RowColumnHeight::RowCount);
  t.Field("ColumnCount", &RowColumnHeight::ColumnCount);
  t.Field("HeightCount", &RowColumnHeight::HeightCount);
  t.Field("HeightOffset", &RowColumnHeight::HeightOffset);
  t.Field("RowColumnOffset", &RowColumnHeight::RowColumnOffset);
  t.Check(&RowColumnHeight::CheckContent);
}

void RowColumnHeight::CheckContent(platform::LoadContext& ctx) const {
  // A grid without a row, a column or a layer has no place for a good and divides by zero.
  if (RowCount < 1 || ColumnCount < 1 || HeightCount < 1)
    ctx.Error("a pile needs at least one row, one column and one layer");
}

// Fills a row column by column, then the next row, then the next layer, centred on the origin in x
// and z. With 2 rows, 3 columns and offsets of 1, index 8 is column 2, row 0, layer 1, at (1, 1,
// -0.5). Indices count from 0; HeightCount is not consulted, so higher indices keep stacking
// upwards.
Vec3 TamblewickHelper::GetPoint(int currentIndex, const RowColumnHeight& g) {
  // Keeps the divisions below defined even for a grid that did not go through CheckContent.
  const int rows = std::max(g.RowCount, 1), columns = std::max(g.ColumnCount, 1);
  const int layer = currentIndex / (rows * columns);
  const int column = currentIndex % columns;
  const int row = (currentIndex / columns) % rows;
  const float d = g.RowColumnOffset, h = g.HeightOffset;
  const float x = d * static_cast<float>(column) - 0.5f * d * static_cast<float>(columns - 1);
  const float z = d * static_cast<float>(row) - 0.5f * d * static_cast<float>(rows - 1);
  const float y = h * static_cast<float>(layer);
  return Vec3(1, 0, 0) * x + Vec3(0, 1, 0) * y + Vec3(0, 0, 1) * z;
}

}  // namespace Pellacore::Tamblewick::Helpers

namespace Pellacore::Tamblewick::TweenFeedbacks {

using platform::Object;

// Completing first lets a new feedback start from the finished scale; repeated hits would
// otherwise start from a half-played punch and let the size drift.
void TweenFeedback::Play(Object& trans) {
  platform::tween::Complete(trans);
  OnTweening(trans);
}

void PunchScaleFeedback::Describe(platform::TypeBuilder<PunchScaleFeedback>& t) {
  t.Field("Duration", &TweenFeedback::Duration);
  t.Field("_targetScale", &PunchScaleFeedback::_targetScale);
}

void PunchScaleFeedback::OnTweening(Object& trans) {
  platform::tween::Complete(trans);
  Helpers::TweenHelper::PunchScale(trans, _targetScale, Duration);
}

void ShakeScaleFeedback::Describe(platform::TypeBuilder<ShakeScaleFeedback>& t) {
  t.Field("Duration", &TweenFeedback::Duration);
  t.Field("_targetScale", &ShakeScaleFeedback::_targetScale);
}

// Relies on Play to have completed earlier tweens, whereas the punch completes them itself as
// well.
void ShakeScaleFeedback::OnTweening(Object& trans) { Helpers::TweenHelper::ShakeScale(trans, _targetScale, Duration); }

}  // namespace Pellacore::Tamblewick::TweenFeedbacks
