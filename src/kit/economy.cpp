/*
 * Changes balances held in int variables and shows those changes on screen. Spending lowers the
 * balance at once and, every so many calls, throws a pooled good at the target. A flying icon
 * works the other way round: its amount is added on arrival, or immediately when it has nowhere to
 * fly. The target image links itself to the animator while enabled, and that link decides which
 * path is taken. Tween callbacks return goods, texts and icons to their pools, testing a handle
 * first because the object may be gone by then.
 */
#include "kit/economy.h"

#include <string>

#include "platform/ui/graphic.h"

namespace Pellacore::Tamblewick::Economy {

void AnimatedResourceEntity::Describe(platform::TypeBuilder<AnimatedResourceEntity>& t) {
  t.Field("_intVariable", &AnimatedResourceEntity::_intVariable);
  t.Field("_resourceAmount", &AnimatedResourceEntity::_resourceAmount);
}

}  // namespace Pellacore::Tamblewick::Economy

namespace Pellacore::Tamblewick::Monitors {

void IntVariableMonitor::Describe(platform::TypeBuilder<IntVariableMonitor>& t) {
  t.Field("_monitorVariable", &IntVariableMonitor::_monitorVariable);
  t.Field("_monitorText", &IntVariableMonitor::_monitorText);
}

void IntVariableMonitor::OnEnable() {
  if (!_monitorVariable) return;
  sub_ = _monitorVariable->ValueChanged.Subscribe([this](const int& v) { Show(v); });
  // The subscription reports later changes only, so the current value has to be shown by hand.
  Show(_monitorVariable->RuntimeValue());
}

void IntVariableMonitor::OnDisable() {
  // The callback holds a bare this, so it must not outlive the enabled state. Zero stands for no
  // subscription, which makes a second disable harmless.
  if (_monitorVariable && sub_) _monitorVariable->ValueChanged.Unsubscribe(sub_);
  sub_ = 0;
}

void IntVariableMonitor::Show(int value) {
  if (_monitorText) _monitorText->text = std::to_string(value);
}

}  // namespace Pellacore::Tamblewick::Monitors

#include <algorithm>
#include <cmath>

#include "kit/helpers.h"
#include "kit/pickables.h"
#include "kit/pools.h"
#include "platform/fx/text3d.h"

namespace Pellacore::Tamblewick::Economy {

namespace tw = platform::tween;

void ResourceSpender::Describe(platform::TypeBuilder<ResourceSpender>& t) {
  t.Field("_spendablePickables", &ResourceSpender::_spendablePickables);
  t.Field("_visualFeedbackSpawnRate", &ResourceSpender::_visualFeedbackSpawnRate, 1, VISUAL_FEEDBACK_SPAWN_RATE_MAX);
  t.Field("_jumpHeight", &ResourceSpender::_jumpHeight, 0.0f, 10.0f);
  t.Field("_jumpDuration", &ResourceSpender::_jumpDuration, 0.0f, 3.0f);
  t.Check(&ResourceSpender::CheckContent);
}

void ResourceSpender::CheckContent(platform::LoadContext& ctx) const {
  if (_spendablePickables.empty()) ctx.Error("a spender needs the pool of at least one good it throws");
  for (auto& p : _spendablePickables)
    if (!p) ctx.Error("a spender's pool is missing");
}

void ResourceSpender::OnWake() {
  // Starting from an empty list keeps a repeated wake from listing pools twice. A pool that
  // reports no kind is left out, so Spend never matches it.
  _spendableResources.clear();
  for (auto& pool : _spendablePickables)
    if (pool)
      if (auto kind = pool->PickableDefinition()) _spendableResources.emplace_back(kind, pool);
}

int ResourceSpender::Spend(const std::shared_ptr<Pickables::PickableDefinition>& resource, int amount,
                           platform::Object* target) {
  if (!resource || !resource->Variable) return 0;
  // Takes no more than the balance holds: 50 asked of 30 takes 30, and a negative amount takes 0.
  // The inner max covers a negative balance, since clamp needs its upper bound to be no lower than
  // 0.
  const int spent = std::clamp(amount, 0, std::max(0, resource->Variable->RuntimeValue()));
  // The setter runs even when nothing is taken, so subscribers are told of an unchanged balance.
  // The zero test comes after it and keeps such calls out of the throw count.
  resource->Variable->RuntimeValue(resource->Variable->RuntimeValue() - spent);
  if (spent == 0) return 0;
  // A higher rate means fewer spends between throws. At the maximum rate the threshold is 1 and
  // each spend that takes something is due a throw; at rate 1 it takes
  // VISUAL_FEEDBACK_SPAWN_RATE_MAX of them.
  if (++_spawnCount < VISUAL_FEEDBACK_SPAWN_RATE_MAX + 1 - _visualFeedbackSpawnRate) return spent;
  // Reset before the target is tested, so a throw that falls due without a target is used up, not
  // postponed.
  _spawnCount = 0;
  if (!target) return spent;
  for (auto& [kind, pool] : _spendableResources) {
    // Kinds are matched by pointer identity. Only the first matching pool is tried, and if it has
    // nothing to give the spend still counts.
    if (kind != resource) continue;
    if (Pickables::Pickable* p = pool->TakeFromPool()) {
      p->object().SetPosition(object().position());
      platform::Handle<Pickables::Pickable> good(p);
      Helpers::TweenHelper::Jump(p->object(), target->position(), _jumpHeight, 1, _jumpDuration, [good] {
        if (good) good->ReleaseToPool();
      });
    }
    break;
  }
  return spent;
}

void AnimatedResourceEntity::Initialize(std::shared_ptr<Data::IntVariable> var, int resourceAmount,
                                        ResourceTargetImage* targetImage,
                                        std::shared_ptr<Pools::AnimatedResourceEntityPool> entityPool,
                                        platform::Vec3 startingPosition) {
  _intVariable = std::move(var);
  _resourceAmount = resourceAmount;
  _resourceTargetImage = targetImage;
  _animatedResourceEntityPool = std::move(entityPool);
  if (targetImage) {
    platform::Object& dest =
        targetImage->_resourceImageScalable ? *targetImage->_resourceImageScalable : targetImage->object();
    // Parented to the part that the punch scales, when there is one, and otherwise to the target
    // image. The position is set after this, so the starting point holds under the new parent.
    object().SetParent(&dest, true);
  }
  object().SetPosition(startingPosition);
  // The icon starts at zero size. OnMoveSequenceEnded puts the scale back to one before the icon
  // is returned to its pool.
  object().SetLocalScale(platform::Vec3(0));
}

void AnimatedResourceEntity::OnMoveSequenceEnded() {
  if (_intVariable) _intVariable->RuntimeValue(_intVariable->RuntimeValue() + _resourceAmount);
  // Clearing the amount keeps a second call from paying again: with a balance of 10 and an amount
  // of 5, the first call gives 15 and another would add 0.
  _resourceAmount = 0;
  object().SetLocalScale(platform::Vec3(1));
  if (_resourceTargetImage) _resourceTargetImage->PlayFeedback();
  // Comes last, because once back in the pool the icon may be handed out again. An icon without a
  // pool is destroyed instead.
  if (_animatedResourceEntityPool) _animatedResourceEntityPool->PutBackToPool(this);
  else engine().Destroy(&object());
}

void FloatingTextResourceAnimator::Describe(platform::TypeBuilder<FloatingTextResourceAnimator>& t) {
  t.Field("TextPool", &FloatingTextResourceAnimator::TextPool);
  t.Field("TextFloatingRandomRange", &FloatingTextResourceAnimator::TextFloatingRandomRange);
  t.Field("FloatingDuration", &FloatingTextResourceAnimator::FloatingDuration, 0.0f, 10.0f);
}

void FloatingTextResourceAnimator::Check(platform::LoadContext& ctx) {
  if (!TextPool) ctx.Error("a floating text needs the pool of its texts");
}

void FloatingTextResourceAnimator::Play(platform::Object& feedbackStart, platform::Object* cameraTransform,
                                        int increaseAmount) {
  if (!TextPool) return;
  platform::Text3D* text = TextPool->TakeFromPool();
  if (!text) return;
  platform::Object& o = text->object();
  text->text = std::to_string(increaseAmount);
  o.SetParent(nullptr, true);
  o.SetPosition(feedbackStart.position() + platform::Vec3{0, 1, 0});
  // Aims at a point far ahead of the camera rather than at the camera, so that the text faces
  // along the view.
  if (cameraTransform) o.LookAt(cameraTransform->position() + cameraTransform->forward() * 500.0f);
  // Only the size of x counts: -2 and 2 both give a sideways shift between -2 and 2, and 0 skips
  // the draw.
  const float x = std::abs(TextFloatingRandomRange.x);
  const float r = x > 0 ? o.engine().random().Range(-x, x) : 0;
  // The text already stands one unit above the start. From the origin, with a y of 2, a shift of
  // 0.5 and right along x, the goal is (0.5, 3, 0).
  const platform::Vec3 goal =
      o.position() + platform::Vec3{0, 1, 0} * TextFloatingRandomRange.y + feedbackStart.right() * r;
  // A pooled text may still carry a tween from its last use, which would compete with the new
  // move.
  tw::Kill(o);
  // The callback owns a share of the pool, so the pool lasts until the text is back, even if this
  // animator goes first.
  std::shared_ptr<Pools::TextPool> pool = TextPool;
  platform::Handle<platform::Text3D> h(text);
  tw::Move(o, goal, FloatingDuration).OnComplete([pool, h] {
    if (h) pool->PutBackToPool(h.get());
  });
}

void FloatingImageResourceAnimator::Describe(platform::TypeBuilder<FloatingImageResourceAnimator>& t) {
  t.Field("animatedResourceEntityPool", &FloatingImageResourceAnimator::animatedResourceEntityPool);
  t.Field("_resource", &FloatingImageResourceAnimator::_resource);
  t.Field("_visualizationDuration", &FloatingImageResourceAnimator::_visualizationDuration, 0.0f, 5.0f);
}

void FloatingImageResourceAnimator::Check(platform::LoadContext& ctx) {
  if (!_resource) ctx.Error("a flying icon needs the balance it adds to");
  if (!animatedResourceEntityPool) ctx.Error("a flying icon needs the pool of its icons");
}

void FloatingImageResourceAnimator::Play(platform::Vec3 screenSpacePosition, int resourceAmount) {
  // Needs a linked target that is active and enabled, and a pool with an icon to give. Failing one
  // of these leaves icon null and the amount is paid at once below.
  AnimatedResourceEntity* icon = _targetImage && _targetImage->isActiveAndEnabled() && animatedResourceEntityPool
                                     ? animatedResourceEntityPool->TakeFromPool()
                                     : nullptr;
  if (!icon) {
    // Nothing on screen to fly to: the money must not wait for an arrival that never comes.
    if (_resource) _resource->RuntimeValue(_resource->RuntimeValue() + resourceAmount);
    return;
  }
  icon->Initialize(_resource, resourceAmount, _targetImage.get(), animatedResourceEntityPool, screenSpacePosition);
  const platform::Vec3 p = icon->object().position();
  platform::Random& rnd = icon->engine().random();
  // A point in the unit disc, uniform over its area.
  const float angle = rnd.Range(0.0f, 6.2831853f), radius = std::sqrt(rnd.Value());
  // The square root spreads points evenly, where a plain draw would crowd the centre. A draw of
  // 0.25 gives radius 0.5, which at angle 0 puts the spot 50 units along x.
  const platform::Vec3 spot = p + platform::Vec3{100 * radius * std::cos(angle), 100 * radius * std::sin(angle), 0};
  platform::Handle<AnimatedResourceEntity> h(icon);
  Helpers::TweenHelper::MoveUI(icon->object(), spot, _visualizationDuration, [h] {
    if (h) h->OnMoveSequenceEnded();
  });
}

void ResourceTargetImage::Describe(platform::TypeBuilder<ResourceTargetImage>& t) {
  t.Field("floatingImageResourceAnimator", &ResourceTargetImage::floatingImageResourceAnimator);
  t.Field("_resourceImageScalable", &ResourceTargetImage::_resourceImageScalable);
}

void ResourceTargetImage::OnWake() {
  platform::Object& target = _resourceImageScalable ? *_resourceImageScalable : object();
  // Built once and kept after it finishes, so that PlayFeedback can restart the same tween for
  // each arrival. It is paused at once to keep the image still until then.
  _tween = tw::PunchScale(target, platform::Vec3(0.7f), 0.3f, 10, 0).SetAutoKill(false);
  _tween.Pause();
}

void ResourceTargetImage::OnEnable() {
  if (floatingImageResourceAnimator) floatingImageResourceAnimator->_targetImage = this;
}

void ResourceTargetImage::OnDisable() {
  // Clears the link only if it is still this image's own. When another image was enabled first, as
  // in a change of screens, its link must survive this disable.
  if (floatingImageResourceAnimator && floatingImageResourceAnimator->_targetImage.get() == this)
    floatingImageResourceAnimator->_targetImage = nullptr;
}

void ResourceTargetImage::PlayFeedback() {
  ++punches_;
  // Starts the punch over from its beginning, so quick arrivals do not pile up scale changes.
  _tween.Restart();
}

}  // namespace Pellacore::Tamblewick::Economy
