#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::ordered_json;
struct TypeInfo;
class LoadContext;

// An authored data asset, shared by everything that loads its resource path.
class Asset {
 public:
  virtual ~Asset() = default;
  std::string path;  // the resource path it was loaded from ("Weapon/Pistol")
  const TypeInfo* type = nullptr;
  // Called once its fields are read: an asset that checks values across fields reports every
  // fault to `ctx`, with its place (a broken asset is never used).
  virtual void Check(LoadContext& /*ctx*/) {}
  // Then called to derive values from the fields.
  virtual void OnLoaded() {}
};

}  // namespace platform
