#pragma once
// A practice dummy of the town: an enemy without a brain that stands on the shared enemy list
// while it has hit points, so the player's attacks pick it like a zombie. It leaves the list when
// it dies or goes away.
#include "platform/core/engine.h"

namespace Kavrel {

class PracticeTarget : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.PracticeTarget";
  static void Describe(platform::TypeBuilder<PracticeTarget>&) {}
  void OnEnable() override;
  void OnDisable() override;
  void EveryFrame() override;
};

}  // namespace Kavrel
