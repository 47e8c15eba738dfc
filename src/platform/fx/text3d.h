#pragma once
// A text in the world (labels, floating numbers), drawn at its object facing the camera.
#include <string>

#include "platform/fx/fx_server.h"

namespace platform {

class Text3D : public ListedComponent<Text3D> {
 public:
  static constexpr const char* kTypeName = "Text3D";
  static void Describe(TypeBuilder<Text3D>& t);

  std::string text;
  float size = 1;  // world units per line
  Color color{1, 1, 1, 1};

  void SetText(std::string t) { text = std::move(t); }
};

}  // namespace platform
