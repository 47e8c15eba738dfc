#pragma once
// The kit's saveable values and their save file "gamedata.json" in the data folder, apart from the
// player record. Each value is a shared asset (it lives as long as the engine, so a runtime value
// survives scene loads) with an authored initial value, a runtime value and an event raised every
// time the runtime value is set. A save manager asset lists the values of one save; the automatic
// save-load component restores them when its scene starts and saves them on pause and on quit.
//
//   auto level = engine.assets().Load<IntVariable>("Kit/CurrentLevel");
//   id = level->ValueChanged.Subscribe([this](const int& v) { ... });   // on enable
//   level->RuntimeValue(6);                                             // raises ValueChanged
//
// The file: {"Version":0,"Saves":{"<guid>":{"kind":"int","value":6},
//                                  "<guid>":{"kind":"intList","value":[0,1]}}}, its keys in the
// order of the manager's list. A file that cannot be read is moved aside under a dated name and
// every value takes its initial value; a value of the wrong kind or shape takes its own initial
// value (and the file as it was is moved aside too), so no restore stops halfway and no save
// writes over what could not be read.
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/event.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace Pellacore::Tamblewick::Data {

// An untyped saved value: absent, an int or a list of ints.
using SaveValue = std::variant<std::monostate, int, std::vector<int>>;
// "int", "intList" ("none" for an absent value): the kind the file records beside each value.
const char* KindName(const SaveValue& value);

template <class T = void>
class Saveable;

// The untyped base of every saveable value (Saveable<> in code).
template <>
class Saveable<void> : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Data.Saveable";
  static void Describe(platform::TypeBuilder<Saveable<void>>& t) { t.Field("_guid", &Saveable::_guid); }

  std::string _guid;
  const std::string& GetGuid() const { return _guid; }
  // The asset's name: the last part of its resource path ("Kit/Money" is "Money").
  std::string name() const;

  virtual SaveValue GetDefaultValue() const = 0;
  // Sets the runtime value from an untyped one; an absent value means the initial value.
  virtual void RestoreState(const SaveValue& obj) = 0;
  virtual SaveValue CaptureState() const = 0;
};

template <class T>
class Saveable : public Saveable<void> {
 public:
  T _initialValue{};
  T _runtimeValue{};
  Event<const T&> ValueChanged;

  SaveValue GetDefaultValue() const override { return _initialValue; }
  SaveValue CaptureState() const override { return _runtimeValue; }

  const T& RuntimeValue() const { return _runtimeValue; }
  // Stores the value and raises ValueChanged with it, every time, also when it did not change.
  void RuntimeValue(T value) {
    _runtimeValue = std::move(value);
    ValueChanged.Raise(_runtimeValue);
  }
  // A runtime value starts as a copy of the initial one.
  void OnLoaded() override { _runtimeValue = _initialValue; }

 protected:
  // Raises ValueChanged without storing anything (a list changed in place).
  void OnValueChanged(const T& t) { ValueChanged.Raise(t); }
};

class IntVariable : public Saveable<int> {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Data.IntVariable";
  static void Describe(platform::TypeBuilder<IntVariable>& t);
  void RestoreState(const SaveValue& obj) override;
};

// A list of ints without duplicates.
class UniqueIntListVariable : public Saveable<std::vector<int>> {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Data.UniqueIntListVariable";
  static void Describe(platform::TypeBuilder<UniqueIntListVariable>& t);
  void RestoreState(const SaveValue& obj) override;
  void AddElement(int element);
  void AddElementAt(int index, int element);
  bool Contains(int element) const;
  // Ascending, in place; raises no event.
  void Sort();
  void Check(platform::LoadContext& ctx) override;
};

// The record written to the file: the version and the values by guid, in the order they were
// first stored.
struct SaveData {
  int Version = 0;
  std::vector<std::pair<std::string, SaveValue>> Saves;
  void Set(const std::string& guid, SaveValue value);
  const SaveValue* Find(const std::string& guid) const;
  std::string ToJson() const;
};

// The version-upgrade hook of a save: it does nothing, and nothing calls it yet.
struct SaveUpgrader {
  void CheckAndUpgrade(SaveData& /*saveData*/, int /*latestSaveVersion*/) {}
};

class SaveManager : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Data.SaveManager";
  static void Describe(platform::TypeBuilder<SaveManager>& t);
  static constexpr int SAVE_VERSION = 0;
  static constexpr const char* kFileName = "gamedata.json";

  std::vector<std::shared_ptr<Saveable<>>> _saveables;
  SaveData _saveData;
  SaveUpgrader _saveUpgrader;
  std::string _savePath;
  Event<> RestoreCompleted;

  // Sets every listed value from the file, or to its initial value when there is none; then raises
  // RestoreCompleted. Never stops halfway (see the top of this file).
  void RestoreAll();
  // Captures every listed value and replaces the file atomically. False, with the old file kept,
  // when the write fails or when the file holds a save that could be neither read nor moved aside.
  bool SaveAll();
  // Whether a restore has completed in this engine's lifetime.
  bool restored() const { return restored_; }
  void Check(platform::LoadContext& ctx) override;

 private:
  // The path in the running engine's data folder.
  const std::string& SavePath();
  // Moves the unusable file aside; when even that fails, no save of this session writes over it.
  void SetAside(const std::string& fault);
  bool restored_ = false;
  std::string refusedPath_;
};

// Restores its manager's values when it starts, survives scene loads, and saves on pause and quit.
// A second one for the same manager (its scene loaded again) removes itself before it starts, so
// the values are restored once and changes made since are kept.
class AutomaticSaveLoad : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Data.AutomaticSaveLoad";
  static void Describe(platform::TypeBuilder<AutomaticSaveLoad>& t);

  std::shared_ptr<SaveManager> _saveManager;
  bool _saveAutomatically = true;

  void OnWake() override;
  void OnStart() override;
  void OnPause(bool paused) override;
  void OnQuit() override;

 private:
  bool removed_ = false;
};

}  // namespace Pellacore::Tamblewick::Data
