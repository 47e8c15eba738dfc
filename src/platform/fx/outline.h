#pragma once
// An outline drawn around its object's model; switching the component off removes it.
#include "platform/fx/fx_server.h"

namespace platform {

class Outline : public ListedComponent<Outline> {
 public:
  static constexpr const char* kTypeName = "Outline";
  static void Describe(TypeBuilder<Outline>& t);

  Color color{1, 1, 1, 1};
  float width = 2;  // pixels
  // Where the world stands in front of the object, its shape shows through in this colour, so
  // the object is never lost behind a wall (alpha 0: it stays hidden there).
  Color hiddenColor{0, 0, 0, 0};

  bool visible() const { return isActiveAndEnabled(); }
};

}  // namespace platform
