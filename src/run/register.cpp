#include "run/register.h"

#include <cmath>

#include "combat/health_system.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "run/controller_extention.h"
#include "run/driving.h"
#include "run/interaction_zone.h"
#include "run/level.h"

namespace holdout {

void RegisterRunTypes() {
  platform::Register<Kavrel::LevelSO>();
  platform::Register<Kavrel::EnemyCollectionSO>();
  platform::Register<Kavrel::MapDetails>();
  platform::Register<Kavrel::RandomWeapon>();
  platform::Register<Kavrel::InteractionZone>();
  platform::Register<Kavrel::Driving>();
  platform::Register<Kavrel::ControllerExtention>();
}

void RegisterRunTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  // The car the player drives: its object's name, its speed in metres a second, its health.
  engine.trace().Add("vehicle", [e]() -> std::optional<platform::Json> {
    for (Kavrel::IDriver* driver : e->FindObjectsOfType<Kavrel::IDriver>(true)) {
      platform::Object* car = driver->IsDriving() ? driver->Car() : nullptr;
      if (!car) continue;
      auto* body = car->GetComponent<platform::Rigidbody>();
      auto* health = car->GetComponent<Kavrel::HealthSystem>();
      return platform::Json{{"name", car->name},
                            {"speed", std::round(static_cast<double>(body ? body->speed() : 0.0f) * 100) / 100},
                            {"health", health ? health->health : 0}};
    }
    return std::nullopt;
  });
}

}  // namespace holdout
