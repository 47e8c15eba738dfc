#pragma once
// Scene objects from content JSON. An object is
//   { "name": "Player", "tag": "Player", "layer": 11, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 45, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Kavrel.HealthSystem", "enabled": true, "maxHealth": 100 } ],
//     "children": [ ... ] }
// or a copy of a template with a few values of its root replaced:
//   { "template": "Reward/BoxSkill", "name": "Chest", "position": [3, 0, 4] }
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace platform {

// The deepest nesting content may author: a root and its children down to this many levels, with
// template copies counted at their full height. Deeper is a content error.
constexpr int kMaxObjectDepth = 256;

// Builds objects that are not live yet, appended to `out` with parents before children.
// Errors go to `ctx`; a broken part is left out and the rest is built.
Object* BuildObject(Engine& engine, const Json& json, LoadContext& ctx, Object* parent,
                    std::vector<std::unique_ptr<Object>>& out);

// Every object of a list ("objects" of a scene file), roots in order.
std::vector<Object*> BuildObjects(Engine& engine, const Json& list, LoadContext& ctx,
                                  std::vector<std::unique_ptr<Object>>& out);

}  // namespace platform
