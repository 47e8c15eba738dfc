#include "run/extras.h"

#include "platform/core/services.h"
#include "progress/data.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<EnviManager> EnviManager::instance;

void LightManager::Describe(TypeBuilder<LightManager>& t) {
  t.Field("minute", &LightManager::minute);
  t.Field("ambient", &LightManager::ambient);
}

void LightManager::OnStart() {
  if (!(minute > 0)) {
    // A day with no length cannot be divided into light: the content has to say how long it is.
    Log::Error("LightManager on \"" + object().name + "\": minute must be above 0");
    SetEnabled(false);
    return;
  }
  lightObject.clear();
  for (LightObject* lamp : engine().FindObjectsOfType<LightObject>(true)) lightObject.push_back(&lamp->object());
  ratio = 255 / (minute * 60);
  if (!ambient) ambient = engine().FindObjectOfType<AmbientLight>();
  started_ = true;
}

void LightManager::EveryFrame() {
  if (!started_) return;
  currentTime += engine().time().deltaTime;
  if (currentTime >= minute * 60) {
    currentTime = 0;
    ampm = ampm == "pm" ? "am" : "pm";
  }
  light = (255 - currentTime * ratio) / 255;
  if (ampm == "am") light = 1 - light;
  const bool dark = light < 0.5f;
  for (auto& lamp : lightObject)
    if (lamp) lamp->SetActive(dark);
  if (turnLight) turnLight(dark);
  if (ambient) ambient->color = Color{light, light, light, 1};
}

void EnviManager::Describe(TypeBuilder<EnviManager>& t) { t.Field("parentEnvi", &EnviManager::parentEnvi); }

void EnviManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void EnviManager::OnStart() {
  if (!parentEnvi) return;
  const int map = DATA::d ? DATA::d->playerData.playerMap : 0;
  const auto& kids = parentEnvi->children();
  for (Object* c : kids) c->SetActive(false);
  // A map past the authored variants shows no scenery rather than another map's.
  if (map >= 0 && map < static_cast<int>(kids.size())) kids[static_cast<size_t>(map)]->SetActive(true);
}

}  // namespace Kavrel
