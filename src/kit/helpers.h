#pragma once
// The kit's tween recipes (jumps, pop-ins, shrink-outs, punches, shakes, resource counting), each
// with its fixed durations and eases on the engine's tweens; the designer-chosen punch and shake
// feedbacks; and the grid that stacks items in rows, columns and layers.
//
// Every recipe's tween is released when it ends: the tween server keeps tweens in flat storage
// and reuses their places, which is what recycling a tween would buy.
#include <functional>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/tween/tween.h"

namespace Pellacore::Tamblewick::Pickables {
class Pickable;
}

namespace Pellacore::Tamblewick::Helpers {

class TweenHelper {
 public:
  // The smallest positive float: a shrunk object keeps a scale that is not zero (the renderer
  // draws any scale below 1e-6 as hidden).
  static constexpr float kSmallestScale = std::numeric_limits<float>::denorm_min();

  static void Jump(platform::Object& item, platform::Vec3 target, float duration);
  static platform::Sequence Jump(platform::Object& transform, platform::Object& targetPoint);
  static platform::Sequence Jump(platform::Object& transform, platform::Vec3 targetPoint, float jumpPower, int numJumps,
                                 float duration);
  static platform::Sequence Jump(platform::Object& transform, platform::Vec3 targetPoint, float jumpPower, int numJumps,
                                 float duration, std::function<void()> onComplete);
  static platform::Sequence JumpToDisappearIntoPool(Pickables::Pickable& pickable, platform::Vec3 targetPoint,
                                                    float jumpPower, int numJumps, float duration);
  static platform::Tween DisappearSlowlyToPool(Pickables::Pickable& pickable);
  static platform::Tween ShowSlowly(platform::Object& transform, platform::Vec3 targetScale, float duration,
                                    std::function<void()> onComplete);
  static platform::Tween DisappearSlowly(platform::Object& transform);
  static platform::Tween DisappearSlowly(platform::Object& transform, float duration,
                                         std::function<void()> onCompleted);
  static void SetParentAndJump(platform::Object& transform, platform::Object& to, std::function<void()> onJumped);
  static platform::Sequence MoveUI(platform::Object& trans, platform::Vec3 target, float duration,
                                   std::function<void()> onComplete);
  static void SpendResource(int requiredResource, int collectedResource, int myResource,
                            platform::Tween& resourceSpendingTween, float spendingSpeed,
                            platform::Ease resourceSpendEase, std::function<void(int)> onTweenUpdate);
  static platform::Tween PunchScale(platform::Object& trans, platform::Vec3 targetScale, float duration);
  static platform::Tween ShakeScale(platform::Object& trans, platform::Vec3 targetScale, float duration);
  static void CompleteAll(platform::Object& transform);
  static void KillAllTweens(platform::Object& transform);
  static platform::Tween DelayedCall(float delay, std::function<void()> callback);
};

// A grid stack: rows and columns on the ground, layers upwards.
struct RowColumnHeight {
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Helpers.RowColumnHeight";
  static void Describe(platform::TypeBuilder<RowColumnHeight>& t);
  int RowCount = 1;
  int ColumnCount = 1;
  int HeightCount = 1;
  float HeightOffset = 0;
  float RowColumnOffset = 0;
  int GetCapacity() const { return RowCount * ColumnCount * HeightCount; }
  void CheckContent(platform::LoadContext& ctx) const;
};

struct TamblewickHelper {
  // The local place of item `currentIndex` (from 0): a layer fills column by column within a row,
  // then row by row, then the next layer goes on top. The columns and rows are centred on 0.
  static platform::Vec3 GetPoint(int currentIndex, const RowColumnHeight& rowColumnHeight);
};

}  // namespace Pellacore::Tamblewick::Helpers

namespace Pellacore::Tamblewick::TweenFeedbacks {

// A designer-chosen effect that a component plays on a transform.
class TweenFeedback : public platform::Asset {
 public:
  float Duration = 0.5f;
  // Completes every tween running on the transform, then plays the effect.
  void Play(platform::Object& trans);
  virtual void OnTweening(platform::Object& trans) = 0;
};

class PunchScaleFeedback : public TweenFeedback {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.TweenFeedbacks.PunchScaleFeedback";
  static void Describe(platform::TypeBuilder<PunchScaleFeedback>& t);
  platform::Vec3 _targetScale{0.2f};
  void OnTweening(platform::Object& trans) override;
};

class ShakeScaleFeedback : public TweenFeedback {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.TweenFeedbacks.ShakeScaleFeedback";
  static void Describe(platform::TypeBuilder<ShakeScaleFeedback>& t);
  platform::Vec3 _targetScale{0.2f};
  void OnTweening(platform::Object& trans) override;
};

}  // namespace Pellacore::Tamblewick::TweenFeedbacks
