/*
 * Connects the scene's light and fog components to the renderer's lists. Enabling a component adds
 * its raw pointer to the matching RenderWorld list and disabling it removes that pointer, so the
 * two calls must stay paired on the same list. The Describe methods register the fields under
 * names that are independent of the C++ members.
 */
#include "platform/render/lights.h"

#include "platform/render/render_world.h"

namespace platform {

// Direction is not a field here, as it comes from the object's forward axis.
void DirectionalLight::Describe(TypeBuilder<DirectionalLight>& t) {
  t.Field("color", &DirectionalLight::color);
  t.Field("intensity", &DirectionalLight::intensity);
  t.Field("shadows", &DirectionalLight::shadows);
  t.Field("shadowStrength", &DirectionalLight::shadowStrength);
  t.Field("shadowDistance", &DirectionalLight::shadowDistance);
}
void DirectionalLight::OnEnable() { RenderWorld::Add(engine().ServerOf<RenderWorld>().lights_, this); }
void DirectionalLight::OnDisable() {
  // The server is looked up by pointer and checked, so disabling does nothing when no RenderWorld
  // is there.
  if (auto* w = engine().server<RenderWorld>()) RenderWorld::Remove(w->lights_, this);
}

void AmbientLight::Describe(TypeBuilder<AmbientLight>& t) {
  t.Field("color", &AmbientLight::color);
  t.Field("intensity", &AmbientLight::intensity);
}
void AmbientLight::OnEnable() { RenderWorld::Add(engine().ServerOf<RenderWorld>().ambients_, this); }
void AmbientLight::OnDisable() {
  if (auto* w = engine().server<RenderWorld>()) RenderWorld::Remove(w->ambients_, this);
}

void Fog::Describe(TypeBuilder<Fog>& t) {
  t.Field("color", &Fog::color);
  t.Field("start", &Fog::start);
  t.Field("end", &Fog::end);
}
void Fog::OnEnable() { RenderWorld::Add(engine().ServerOf<RenderWorld>().fogs_, this); }
void Fog::OnDisable() {
  if (auto* w = engine().server<RenderWorld>()) RenderWorld::Remove(w->fogs_, this);
}

}  // namespace platform
