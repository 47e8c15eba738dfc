#pragma once
// Materials: how a surface looks. A material asset is a file such as
// content/resources/Materials/Zombie.json:
//
//   {"type": "Material", "color": "#6f8f4e", "mainTexture": "Textures/Skin", "tiling": [2, 2],
//    "colors": [{"name": "_RimColor", "value": "#ffffff"}]}
//
// The drawn colour is  texture x "_Color" x the renderer's colour x light  + "_EmissionColor".
// Colours are not clamped before lighting, so an over-bright "_Color" such as (100, 100, 100)
// washes a surface out to white: the enemies' wind-up flash is a colour tween on it.
//
// Named colours: "_Color" is `color`, "_EmissionColor" is `emission`; any other name is kept in
// `colors` for game code and effects to read. A colour whose alpha is below 1 draws blended, after
// the opaque surfaces.
//
// Shared and own copies: a renderer's authored material is shared with every renderer that
// names it; `Renderer::material()` gives the renderer a copy of its own first, so a tween on one
// zombie's flash leaves the others alone.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/texture.h"

namespace platform {

struct NamedColor {
  static constexpr const char* kTypeName = "NamedColor";
  std::string name;
  Color value;
  static void Describe(TypeBuilder<NamedColor>& t) {
    t.Field("name", &NamedColor::name);
    t.Field("value", &NamedColor::value);
  }
};

class Material : public Asset {
 public:
  static constexpr const char* kTypeName = "Material";

  Color color;                       // "_Color"
  Color emission{0, 0, 0, 1};        // "_EmissionColor"
  std::shared_ptr<Texture> mainTexture;  // or none
  Vec2 tiling{1, 1};
  Vec2 offset{0, 0};
  std::vector<NamedColor> colors;    // further named colours

  static void Describe(TypeBuilder<Material>& t);

  // By name; a name the material does not have reads as white and is added when set.
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, Color value);
  bool HasColor(std::string_view name) const;

  bool transparent() const { return color.a < 0.999f; }
  // A new material with the same values, not tied to a resource path.
  std::shared_ptr<Material> Copy() const;
};

// The material used by renderers that name none: plain white.
const std::shared_ptr<Material>& DefaultMaterial();

}  // namespace platform
