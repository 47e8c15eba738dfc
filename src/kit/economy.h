#pragma once
// The money's presentation: a text that always shows a saveable integer, and the screen icon that
// flies to the balance (its pool is one of the kit's pools).
#include <memory>
#include <utility>
#include <vector>

#include "kit/data.h"
#include "kit/pools.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace platform {
class Text;
}

namespace Pellacore::Tamblewick::Economy {

class ResourceTargetImage;

// A screen icon in flight: it carries its amount until it arrives at the balance.
class AnimatedResourceEntity : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Economy.AnimatedResourceEntity";
  static void Describe(platform::TypeBuilder<AnimatedResourceEntity>& t);
  std::shared_ptr<Data::IntVariable> _intVariable;
  std::shared_ptr<Pools::AnimatedResourceEntityPool> _animatedResourceEntityPool;
  platform::Handle<ResourceTargetImage> _resourceTargetImage;
  int _resourceAmount = 0;

  void Initialize(std::shared_ptr<Data::IntVariable> var, int resourceAmount, ResourceTargetImage* targetImage,
                  std::shared_ptr<Pools::AnimatedResourceEntityPool> entityPool, platform::Vec3 startingPosition);
  void OnMoveSequenceEnded();
};

// A number that rises from where money was earned and goes back to its pool.
class FloatingTextResourceAnimator : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Economy.FloatingTextResourceAnimator";
  static void Describe(platform::TypeBuilder<FloatingTextResourceAnimator>& t);
  std::shared_ptr<Pools::TextPool> TextPool;
  platform::Vec2 TextFloatingRandomRange{0.5f, 1.5f};
  float FloatingDuration = 0.8f;
  void Check(platform::LoadContext& ctx) override;

  void Play(platform::Object& feedbackStart, platform::Object* cameraTransform, int increaseAmount);
};

// Flies coin icons to the registered balance display; the amount is added when an icon arrives.
// With no display registered there is nothing to fly to, and the amount is added at once.
class FloatingImageResourceAnimator : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Economy.FloatingImageResourceAnimator";
  static void Describe(platform::TypeBuilder<FloatingImageResourceAnimator>& t);
  std::shared_ptr<Pools::AnimatedResourceEntityPool> animatedResourceEntityPool;
  std::shared_ptr<Data::IntVariable> _resource;
  float _visualizationDuration = 0.6f;
  platform::Handle<ResourceTargetImage> _targetImage;  // the registered display, or none
  void Check(platform::LoadContext& ctx) override;

  void Play(platform::Vec3 screenSpacePosition, int resourceAmount);
};

// The balance display: icons fly to its image, which punches as each one arrives.
class ResourceTargetImage : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Economy.ResourceTargetImage";
  static void Describe(platform::TypeBuilder<ResourceTargetImage>& t);
  std::shared_ptr<FloatingImageResourceAnimator> floatingImageResourceAnimator;
  platform::Handle<platform::Object> _resourceImageScalable;
  platform::Tween _tween;

  void OnWake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { _tween.Kill(); }
  void PlayFeedback();
  int Punches() const { return punches_; }

 private:
  int punches_ = 0;
};

}  // namespace Pellacore::Tamblewick::Economy

namespace Pellacore::Tamblewick::Monitors {

class IntVariableMonitor : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Monitors.IntVariableMonitor";
  static void Describe(platform::TypeBuilder<IntVariableMonitor>& t);
  std::shared_ptr<Data::IntVariable> _monitorVariable;
  platform::Handle<platform::Text> _monitorText;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(int value);
  SubscriptionId sub_ = 0;
};

}  // namespace Pellacore::Tamblewick::Monitors

namespace Pellacore::Tamblewick::Pickables {
class PickableDefinition;
}
namespace Pellacore::Tamblewick::Pools {
class PickablePool;
}

namespace Pellacore::Tamblewick::Economy {

// The payer's side of a pad: lowers the balance of a kind and throws its goods at the pad, one
// thrown for every (41 - rate) payments.
class ResourceSpender : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Economy.ResourceSpender";
  static void Describe(platform::TypeBuilder<ResourceSpender>& t);
  static constexpr int VISUAL_FEEDBACK_SPAWN_RATE_MAX = 40;
  std::vector<std::shared_ptr<Pools::PickablePool>> _spendablePickables;
  int _visualFeedbackSpawnRate = 40;
  float _jumpHeight = 1.5f;
  float _jumpDuration = 0.4f;
  int _spawnCount = 0;

  void OnWake() override;
  // Spends at most the balance; the amount spent. The balance's change event is raised even when
  // nothing is spent.
  int Spend(const std::shared_ptr<Pickables::PickableDefinition>& resource, int amount, platform::Object* target);
  void CheckContent(platform::LoadContext& ctx) const;

 private:
  std::vector<std::pair<std::shared_ptr<Pickables::PickableDefinition>, std::shared_ptr<Pools::PickablePool>>>
      _spendableResources;
};

}  // namespace Pellacore::Tamblewick::Economy
