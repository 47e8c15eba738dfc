#pragma once
// Authored walking speeds of an actor. Kept for content that names it; nothing reads it.
#include "platform/core/asset.h"
#include "platform/core/reflect.h"

namespace Pellacore::Tamblewick::Actors {

class ActorMovementData : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Actors.ActorMovementData";
  static void Describe(platform::TypeBuilder<ActorMovementData>& t) {
    t.Field("SideMoveSpeed", &ActorMovementData::SideMoveSpeed);
    t.Field("ForwardMoveSpeed", &ActorMovementData::ForwardMoveSpeed);
  }
  float SideMoveSpeed = 0;
  float ForwardMoveSpeed = 0;
};

}  // namespace Pellacore::Tamblewick::Actors
