#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::ordered_json;
struct TypeInfo;

// An authored data asset, shared by everything that loads its resource path.
class Asset {
 public:
  virtual ~Asset() = default;
  std::string path;  // the resource path it was loaded from ("Weapon/Pistol")
  const TypeInfo* type = nullptr;
  // Called once its fields are read; an asset that derives values from them does so here.
  virtual void OnLoaded() {}
};

}  // namespace platform
