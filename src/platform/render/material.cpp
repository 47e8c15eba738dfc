/*
 * Stores and looks up a surface's colours by name. Two names map to dedicated members, and others
 * are searched linearly in the colors list.
 */
#include "platform/render/material.h"

namespace platform {

void Material::Describe(TypeBuilder<Material>& t) {
  t.Field("color", &Material::color);
  t.Field("emission", &Material::emission);
  t.Field("mainTexture", &Material::mainTexture);
  t.Field("tiling", &Material::tiling);
  t.Field("offset", &Material::offset);
  t.Field("colors", &Material::colors);
}

Color Material::GetColor(std::string_view name) const {
  if (name == "_Color") return color;
  if (name == "_EmissionColor") return emission;
  // With duplicate names the first entry wins, here and in SetColor, so a set value is the one
  // read back.
  for (auto& c : colors)
    if (c.name == name) return c.value;
  return {};
}

void Material::SetColor(std::string_view name, Color value) {
  if (name == "_Color") color = value;
  else if (name == "_EmissionColor") emission = value;
  else {
    for (auto& c : colors)
      if (c.name == name) return void(c.value = value);
    colors.push_back({std::string(name), value});
  }
}

bool Material::HasColor(std::string_view name) const {
  if (name == "_Color" || name == "_EmissionColor") return true;
  for (auto& c : colors)
    if (c.name == name) return true;
  return false;
}

std::shared_ptr<Material> Material::Copy() const {
  auto m = std::make_shared<Material>(*this);
  // The colour list is duplicated, but mainTexture still points to the same texture as the
  // original.
  m->path.clear();
  return m;
}

const std::shared_ptr<Material>& DefaultMaterial() {
  static const std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>();
    // This material is built in code, so its type is set by hand.
    d->type = &TypeOf<Material>();
    return d;
  }();
  // The one instance is shared and not const, so changing it would alter every user of the
  // default.
  return m;
}

}  // namespace platform
