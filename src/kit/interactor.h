#pragma once
// Whether an actor may interact now: the kit's inventories and zones ask the component on the
// carrier that answers this question (found with GetComponent<IInteractor>()).
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace Pellacore::Tamblewick::Actors {

class IInteractor {
 public:
  virtual ~IInteractor() = default;
  virtual bool IsInteractable() const = 0;
};

// The answer for carriers that have no mover: always yes.
class AlwaysEnableInteraction : public platform::Component, public IInteractor {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Actors.AlwaysEnableInteraction";
  bool IsInteractable() const override { return true; }
};

}  // namespace Pellacore::Tamblewick::Actors
