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

  bool visible() const { return isActiveAndEnabled(); }
};

}  // namespace platform
