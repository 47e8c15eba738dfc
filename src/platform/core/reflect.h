#pragma once
// Reflection: each component, asset and authored struct type declares its name, its authored
// fields and the operations that content may call by name, once. The same description loads
// scenes, templates and assets, copies components, and lets the content check name a bad field.
//
// A type opts in with two static members:
//
//   static constexpr const char* kTypeName = "Kavrel.HealthSystem";
//   static void Describe(TypeBuilder<HealthSystem>& t) {
//     t.Field("maxHealth", &HealthSystem::maxHealth);
//     t.Operation("Die", &HealthSystem::Die);
//   }
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/asset.h"
#include "platform/core/content_error.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class LoadContext;

// The argument of an operation called by name: none, a float, an int, a string or an object.
using OpArg = std::variant<std::monostate, float, int, std::string, Handle<Object>>;

struct FieldInfo {
  std::string name;
  std::function<void(void* self, const Json& value, LoadContext& ctx)> read;
  std::function<Json(const void* self)> write;
  std::function<void(const void* src, void* dst)> copy;
  // Rewrites object and component handles inside the field (for template copies).
  std::function<void(void* self, const std::function<Object*(Object*)>& remap)> remap;
};

enum class TypeKind { Component, Asset, Struct };

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Struct;
  std::type_index cpp = typeid(void);
  uint8_t hooks = 0;
  std::vector<FieldInfo> fields;
  std::map<std::string, std::function<void(Component&, const OpArg&)>, std::less<>> operations;
  std::function<std::unique_ptr<Component>()> createComponent;
  std::function<std::shared_ptr<Asset>()> createAsset;
  // From the base pointer to the most derived type, as the field functions expect it.
  std::function<void*(Component*)> selfOfComponent;
  std::function<void*(Asset*)> selfOfAsset;
  // Whole-value rules of a component or struct, run after its fields are read (content that would
  // only fail later, such as an empty list the type divides by).
  std::function<void(const void* self, LoadContext& ctx)> check;

  const FieldInfo* FindField(std::string_view n) const;
  // Calls an operation; false when the type has none of that name.
  bool Call(Component& c, std::string_view op, const OpArg& arg = {}) const;
};

// The process-wide table of types, by C++ type and by name.
class Registry {
 public:
  static Registry& Get();
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index t) const;
  TypeInfo& Add(std::unique_ptr<TypeInfo> info);
  std::vector<const TypeInfo*> All() const;

 private:
  std::map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
  std::map<std::string, TypeInfo*, std::less<>> byName_;
};

// ---- Field codecs: how one C++ type reads from and writes to content JSON. ----

template <class T, class = void>
struct Codec;  // specialised below and in game code for its own types

template <class T>
struct TypeBuilder;

template <class T>
concept Described = requires(TypeBuilder<T>& b) { T::Describe(b); };

template <class T>
const TypeInfo& TypeOf();

// Loads and resolves references while content is read; collects errors instead of stopping, so
// that the content check can report every one of them.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  void Error(const std::string& message);
  const std::vector<ContentError>& errors() const { return errors_; }
  bool ok() const { return errors_.empty(); }
  // Throws the first error, naming every other one in its message.
  void ThrowIfErrors() const;

  // The place being read, for messages: "objects[2] Player/components[Kavrel.HealthSystem].maxHealth".
  void Push(std::string part) { where_.push_back(std::move(part)); }
  void Pop() { where_.pop_back(); }
  std::string Where() const;

  // Object paths are resolved once every object of the scene or template exists.
  void Defer(std::string path, std::function<void(Object*)> assign);
  void ResolveDeferred(const std::vector<Object*>& roots, bool templateRoot);

  // The engine whose assets resolve resource paths (none when reading a stand-alone asset).
  Engine* engine = nullptr;

 private:
  struct Pending {
    std::string path, where;
    std::function<void(Object*)> assign;
  };
  std::string file_;
  std::vector<std::string> where_;
  std::vector<ContentError> errors_;
  std::vector<Pending> pending_;
};

struct ScopedWhere {
  ScopedWhere(LoadContext& c, std::string part) : ctx(c) { ctx.Push(std::move(part)); }
  ~ScopedWhere() { ctx.Pop(); }
  LoadContext& ctx;
};

// Reads every key of `json` into the fields of `type`; unknown keys are errors. `skip` names keys
// that the caller handles itself.
void ReadFields(const TypeInfo& type, void* self, const Json& json, LoadContext& ctx,
                std::initializer_list<std::string_view> skip = {});

#define HOLDOUT_SIMPLE_CODEC(T, check, what)                                        \
  template <>                                                                       \
  struct Codec<T> {                                                                 \
    static void Read(T& v, const Json& j, LoadContext& ctx) {                       \
      if (!(j.check())) return ctx.Error("expected " what);                         \
      v = j.get<T>();                                                               \
    }                                                                               \
    static Json Write(const T& v) { return Json(v); }                               \
    static void Remap(T&, const std::function<Object*(Object*)>&) {}                \
  };
HOLDOUT_SIMPLE_CODEC(bool, is_boolean, "true or false")
HOLDOUT_SIMPLE_CODEC(int, is_number_integer, "a whole number")
HOLDOUT_SIMPLE_CODEC(int64_t, is_number_integer, "a whole number")
HOLDOUT_SIMPLE_CODEC(double, is_number, "a number")
HOLDOUT_SIMPLE_CODEC(std::string, is_string, "a text")
#undef HOLDOUT_SIMPLE_CODEC

// A number a float cannot hold (1e39) would be kept as infinity: it is an error, and the value
// keeps what it had.
inline bool ReadFloat(float& v, const Json& j, LoadContext& ctx) {
  if (!j.is_number()) return ctx.Error("expected a number"), false;
  float f = j.get<float>();
  if (!std::isfinite(f)) return ctx.Error("expected a number within the range of a float"), false;
  v = f;
  return true;
}
template <>
struct Codec<float> {
  static void Read(float& v, const Json& j, LoadContext& ctx) { ReadFloat(v, j, ctx); }
  static Json Write(const float& v) { return Json(v); }
  static void Remap(float&, const std::function<Object*(Object*)>&) {}
};

// Enumerations are authored as their integer values.
template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(T& v, const Json& j, LoadContext& ctx) {
    if (!j.is_number_integer()) return ctx.Error("expected a whole number (an enumeration value)");
    v = static_cast<T>(j.get<int>());
  }
  static Json Write(const T& v) { return Json(static_cast<int>(v)); }
  static void Remap(T&, const std::function<Object*(Object*)>&) {}
};

template <int N, class V>
void ReadFloats(V& v, const Json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() != N) return ctx.Error("expected a list of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) return ctx.Error("expected a list of " + std::to_string(N) + " numbers");
    if (!ReadFloat(v[i], j[i], ctx)) return;
  }
}
template <>
struct Codec<Vec2> {
  static void Read(Vec2& v, const Json& j, LoadContext& ctx) { ReadFloats<2>(v, j, ctx); }
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
  static void Remap(Vec2&, const std::function<Object*(Object*)>&) {}
};
template <>
struct Codec<Vec3> {
  static void Read(Vec3& v, const Json& j, LoadContext& ctx) { ReadFloats<3>(v, j, ctx); }
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static void Remap(Vec3&, const std::function<Object*(Object*)>&) {}
};
template <>
struct Codec<Vec4> {
  static void Read(Vec4& v, const Json& j, LoadContext& ctx) { ReadFloats<4>(v, j, ctx); }
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
  static void Remap(Vec4&, const std::function<Object*(Object*)>&) {}
};
// A rotation is authored as Euler angles in degrees.
template <>
struct Codec<Quat> {
  static void Read(Quat& q, const Json& j, LoadContext& ctx) {
    Vec3 e{0};
    ReadFloats<3>(e, j, ctx);
    q = EulerDegrees(e);
  }
  static Json Write(const Quat& q) { return Codec<Vec3>::Write(ToEulerDegrees(q)); }
  static void Remap(Quat&, const std::function<Object*(Object*)>&) {}
};
// A colour is "#rrggbb", "#rrggbbaa" or a list of 3 or 4 numbers from 0 to 1.
template <>
struct Codec<Color> {
  static void Read(Color& c, const Json& j, LoadContext& ctx);
  static Json Write(const Color& c);
  static void Remap(Color&, const std::function<Object*(Object*)>&) {}
};

template <class T>
struct Codec<std::vector<T>> {
  static void Read(std::vector<T>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a list");
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ScopedWhere w(ctx, "[" + std::to_string(i) + "]");
      Codec<T>::Read(v[i], j[i], ctx);
    }
  }
  static Json Write(const std::vector<T>& v) {
    Json out = Json::array();
    for (auto& e : v) out.push_back(Codec<T>::Write(e));
    return out;
  }
  static void Remap(std::vector<T>& v, const std::function<Object*(Object*)>& remap) {
    for (auto& e : v) Codec<T>::Remap(e, remap);
  }
};

// An object reference: a path within the scene or template ("Canvas/Fader"; "." is the
// template's own root). Resolved after every object exists.
template <>
struct Codec<Handle<Object>> {
  static void Read(Handle<Object>& h, const Json& j, LoadContext& ctx) {
    if (j.is_null()) return h.reset();
    if (!j.is_string()) return ctx.Error("expected an object path");
    ctx.Defer(j.get<std::string>(), [&h](Object* o) { h = o; });
  }
  static Json Write(const Handle<Object>& h) { return h ? Json(h->Path()) : Json(nullptr); }
  static void Remap(Handle<Object>& h, const std::function<Object*(Object*)>& remap) {
    if (h) h = remap(h.get());
  }
};

// A component reference: the path of its object; the component is the first of the type there.
template <class C>
  requires std::is_base_of_v<Component, C>
struct Codec<Handle<C>> {
  static void Read(Handle<C>& h, const Json& j, LoadContext& ctx) {
    if (j.is_null()) return h.reset();
    if (!j.is_string()) return ctx.Error("expected an object path");
    std::string path = j.get<std::string>();
    std::string where = ctx.Where();
    LoadContext* c = &ctx;
    ctx.Defer(path, [&h, c, path, where](Object* o) {
      h = o->GetComponent<C>();
      if (!h) {
        c->Push("(" + where + ")");
        c->Error("object \"" + path + "\" has no " + TypeOf<C>().name);
        c->Pop();
      }
    });
  }
  static Json Write(const Handle<C>& h) { return h ? Json(h->object().Path()) : Json(nullptr); }
  static void Remap(Handle<C>& h, const std::function<Object*(Object*)>& remap) {
    if (!h) return;
    Object* mapped = remap(&h->object());
    if (mapped == &h->object()) return;
    // The copy's component of the same type at the same position among equals.
    auto originals = h->object().template GetComponents<C>();
    auto copies = mapped->template GetComponents<C>();
    for (size_t i = 0; i < originals.size() && i < copies.size(); ++i)
      if (originals[i] == h.get()) return void(h = copies[i]);
    h.reset();
  }
};

// An asset reference by resource path.
std::shared_ptr<Asset> LoadAssetForField(LoadContext& ctx, const std::string& path, const TypeInfo& type);
void WrongAssetType(LoadContext& ctx, const Asset& a, const TypeInfo& wanted);
template <class A>
  requires std::is_base_of_v<Asset, A>
struct Codec<std::shared_ptr<A>> {
  static void Read(std::shared_ptr<A>& p, const Json& j, LoadContext& ctx) {
    if (j.is_null()) return p.reset();
    if (!j.is_string()) return ctx.Error("expected a resource path");
    auto loaded = LoadAssetForField(ctx, j.get<std::string>(), TypeOf<A>());
    p = std::dynamic_pointer_cast<A>(loaded);
    if (loaded && !p) WrongAssetType(ctx, *loaded, TypeOf<A>());
  }
  static Json Write(const std::shared_ptr<A>& p) { return p ? Json(p->path) : Json(nullptr); }
  static void Remap(std::shared_ptr<A>&, const std::function<Object*(Object*)>&) {}
};

// A described struct is an object of its fields.
template <class T>
  requires Described<T> && (!std::is_base_of_v<Component, T>) && (!std::is_base_of_v<Asset, T>)
struct Codec<T> {
  static void Read(T& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object of fields");
    ReadFields(TypeOf<T>(), &v, j, ctx);
  }
  static Json Write(const T& v) {
    Json out = Json::object();
    for (auto& f : TypeOf<T>().fields) out[f.name] = f.write(&v);
    return out;
  }
  static void Remap(T& v, const std::function<Object*(Object*)>& remap) {
    for (auto& f : TypeOf<T>().fields) f.remap(&v, remap);
  }
};

// ---- Declaring a type ----

template <class T>
struct TypeBuilder {
  TypeInfo& info;

  // The member may belong to a base class of T (fields shared by several component types).
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Field(std::string name, M B::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* self, const Json& j, LoadContext& ctx) {
      Codec<M>::Read(static_cast<T*>(self)->*member, j, ctx);
    };
    f.write = [member](const void* self) { return Codec<M>::Write(static_cast<const T*>(self)->*member); };
    f.copy = [member](const void* src, void* dst) {
      static_cast<T*>(dst)->*member = static_cast<const T*>(src)->*member;
    };
    f.remap = [member](void* self, const std::function<Object*(Object*)>& remap) {
      Codec<M>::Remap(static_cast<T*>(self)->*member, remap);
    };
    info.fields.push_back(std::move(f));
    return *this;
  }

  // A number field whose authored value must lie in [lo, hi].
  template <class M, class B>
    requires std::is_base_of_v<B, T> && std::is_arithmetic_v<M>
  TypeBuilder& Field(std::string name, M B::*member, M lo, M hi) {
    Field(name, member);
    FieldInfo& f = info.fields.back();
    f.read = [member, lo, hi](void* self, const Json& j, LoadContext& ctx) {
      M v{};
      Codec<M>::Read(v, j, ctx);
      if (v < lo || v > hi) {
        ctx.Error("must be from " + Json(lo).dump() + " to " + Json(hi).dump() + ", not " + j.dump());
        return;
      }
      static_cast<T*>(self)->*member = v;
    };
    return *this;
  }

  // Rules over the whole value, reported through ctx.Error after the fields are read.
  TypeBuilder& Check(void (T::*fn)(LoadContext&) const) {
    info.check = [fn](const void* self, LoadContext& ctx) { (static_cast<const T*>(self)->*fn)(ctx); };
    return *this;
  }

  // An operation content may call by name: void(), void(float), void(int), void(bool) (from a
  // number), void(std::string) or void(Object*).
  template <class R, class B, class... A>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Operation(std::string name, R (B::*fn)(A...)) {
    static_assert(sizeof...(A) <= 1, "operations take at most one argument");
    info.operations[std::move(name)] = [fn](Component& c, const OpArg& arg) {
      T& self = static_cast<T&>(c);
      if constexpr (sizeof...(A) == 0) {
        (void)arg;
        (self.*fn)();
      } else {
        using P = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
        if constexpr (std::is_same_v<P, float>) {
          if (auto* i = std::get_if<int>(&arg)) (self.*fn)(static_cast<float>(*i));
          else (self.*fn)(std::holds_alternative<float>(arg) ? std::get<float>(arg) : 0.0f);
        } else if constexpr (std::is_same_v<P, int>) {
          if (auto* f = std::get_if<float>(&arg)) (self.*fn)(static_cast<int>(*f));
          else (self.*fn)(std::holds_alternative<int>(arg) ? std::get<int>(arg) : 0);
        } else if constexpr (std::is_same_v<P, bool>) {
          if (auto* f = std::get_if<float>(&arg)) (self.*fn)(*f != 0);
          else (self.*fn)(std::holds_alternative<int>(arg) && std::get<int>(arg) != 0);
        } else if constexpr (std::is_same_v<P, std::string>) {
          (self.*fn)(std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string());
        } else {
          static_assert(std::is_same_v<P, Object*>, "unsupported operation argument");
          (self.*fn)(std::holds_alternative<Handle<Object>>(arg) ? std::get<Handle<Object>>(arg).get() : nullptr);
        }
      }
    };
    return *this;
  }
};

std::string DemangledName(const std::type_info& t);

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo* cached = []() -> const TypeInfo* {
    Registry& reg = Registry::Get();
    if (const TypeInfo* found = reg.Find(std::type_index(typeid(T)))) return found;
    auto info = std::make_unique<TypeInfo>();
    info->cpp = typeid(T);
    if constexpr (requires { T::kTypeName; }) info->name = T::kTypeName;
    else info->name = DemangledName(typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) {
      info->kind = TypeKind::Component;
      info->hooks = HooksOf<T>();
      if constexpr (std::is_default_constructible_v<T>)
        info->createComponent = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
      info->selfOfComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
      info->kind = TypeKind::Asset;
      if constexpr (std::is_default_constructible_v<T>)
        info->createAsset = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
      info->selfOfAsset = [](Asset* a) -> void* { return static_cast<T*>(a); };
    }
    TypeInfo& added = reg.Add(std::move(info));
    if constexpr (Described<T>) {
      TypeBuilder<T> b{added};
      T::Describe(b);
    }
    return &added;
  }();
  return *cached;
}

// Makes a type known by name before any content refers to it.
template <class T>
void Register() {
  (void)TypeOf<T>();
}

}  // namespace platform
