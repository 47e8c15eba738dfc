/*
 * Restores int and int-list values from one JSON file and writes them back. A restore checks the
 * outer shape of the file once, then gives each listed value its own entry, found by guid, or its
 * default. A save goes the other way: the live values are captured into a record keyed by guid,
 * and that record is written out whole. The component drives both, restoring on start and saving
 * on pause and quit. SavePath must run before SetAside, which works on the stored path, and a
 * failed move leaves a mark that SaveAll obeys.
 */
#include "kit/data.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>

#include "platform/core/json_parse.h"
#include "platform/core/services.h"

namespace Pellacore::Tamblewick::Data {

using platform::Json;
using platform::Log;

// These strings are part of the file format: ToJson writes them and ReadEntry compares against the
// same literals. Changing one here alone would make existing entries unreadable. "none" is written
// for an absent value, but ReadEntry does not accept it as a kind.
const char* KindName(const SaveValue& value) {
  if (std::holds_alternative<int>(value)) return "int";
  if (std::holds_alternative<std::vector<int>>(value)) return "intList";
  return "none";
}

std::string Saveable<void>::name() const {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- The values ----

void IntVariable::Describe(platform::TypeBuilder<IntVariable>& t) {
  t.Field("_guid", &Saveable<>::_guid);
  t.Field("_initialValue", &Saveable<int>::_initialValue);
}

// An absent value falls back to the initial one silently, while a list is logged first. Both
// fallbacks still go through the RuntimeValue setter, so subscribers hear about the reset too.
void IntVariable::RestoreState(const SaveValue& obj) {
  if (const int* v = std::get_if<int>(&obj)) return RuntimeValue(*v);
  if (!std::holds_alternative<std::monostate>(obj))
    Log::Error("the saved value of " + name() + " is an " + KindName(obj) + ", not an int: it starts at " +
               std::to_string(_initialValue));
  RuntimeValue(_initialValue);
}

void UniqueIntListVariable::Describe(platform::TypeBuilder<UniqueIntListVariable>& t) {
  t.Field("_guid", &Saveable<>::_guid);
  t.Field("_initialValue", &Saveable<std::vector<int>>::_initialValue);
}

namespace {
// The list with each element's first place kept; true when anything was dropped.
bool WithoutDuplicates(std::vector<int>& list) {
  std::set<int> seen;
  size_t before = list.size();
  // insert(e).second is false for an element already seen, so later copies go: {3, 1, 3, 2}
  // becomes {3, 1, 2} and the result is true. The set is captured by reference so that copies of
  // the predicate share it.
  std::erase_if(list, [&seen](int e) { return !seen.insert(e).second; });
  return list.size() != before;
}
}  // namespace

void UniqueIntListVariable::Check(platform::LoadContext& ctx) {
  // Works on a copy, because WithoutDuplicates edits its argument and a check must leave the
  // authored list as it is.
  std::vector<int> copy = _initialValue;
  if (WithoutDuplicates(copy)) {
    platform::ScopedWhere w(ctx, "_initialValue");
    ctx.Error("holds an element twice");
  }
}

void UniqueIntListVariable::RestoreState(const SaveValue& obj) {
  const auto* saved = std::get_if<std::vector<int>>(&obj);
  if (!saved && !std::holds_alternative<std::monostate>(obj))
    Log::Error("the saved value of " + name() + " is an " + KindName(obj) + ", not an intList: it starts at its " +
               "initial list");
  // A copy, so that later changes never touch the initial list (or the file's).
  std::vector<int> list = saved ? *saved : _initialValue;
  // The setter stores whatever it is given, so duplicates have to go before the call below.
  if (WithoutDuplicates(list)) Log::Error("the saved list of " + name() + " held an element twice: kept its first");
  RuntimeValue(std::move(list));
}

// Changes the list in place, past the setter, and so has to raise the event itself. A duplicate is
// logged and leaves both the list and the subscribers alone.
void UniqueIntListVariable::AddElement(int element) {
  if (Contains(element)) {
    Log::Error("you are trying to add element " + std::to_string(element) + " twice into the " + name() + " list");
    return;
  }
  _runtimeValue.push_back(element);
  OnValueChanged(_runtimeValue);
}

void UniqueIntListVariable::AddElementAt(int index, int element) {
  if (Contains(element)) {
    Log::Error("you are trying to add " + std::to_string(element) + " element twice into the list");
    return;
  }
  // Keeps the insert position valid. On a list of three, index -2 becomes 0 (the front) and index
  // 9 becomes 3, which appends.
  index = std::clamp(index, 0, static_cast<int>(_runtimeValue.size()));
  _runtimeValue.insert(_runtimeValue.begin() + index, element);
  OnValueChanged(_runtimeValue);
}

bool UniqueIntListVariable::Contains(int element) const {
  return std::find(_runtimeValue.begin(), _runtimeValue.end(), element) != _runtimeValue.end();
}

// IndexLookup in database.h refills only on ValueChanged, so its entries keep their former order
// until the next event.
void UniqueIntListVariable::Sort() { std::sort(_runtimeValue.begin(), _runtimeValue.end()); }

// ---- The file ----

void SaveData::Set(const std::string& guid, SaveValue value) {
  // Overwriting in place keeps an entry's position, so repeated saves don't reorder the record.
  // Only an unknown guid is appended.
  for (auto& [g, v] : Saves)
    if (g == guid) return void(v = std::move(value));
  Saves.emplace_back(guid, std::move(value));
}

// The pointer leads into Saves, so a later Set that appends may invalidate it. Null means that the
// guid has no entry.
const SaveValue* SaveData::Find(const std::string& guid) const {
  for (auto& [g, v] : Saves)
    if (g == guid) return &v;
  return nullptr;
}

std::string SaveData::ToJson() const {
  Json saves = Json::object();
  for (auto& [guid, value] : Saves) {
    Json entry = Json::object();
    entry["kind"] = KindName(value);
    if (const int* i = std::get_if<int>(&value)) entry["value"] = *i;
    else if (const auto* l = std::get_if<std::vector<int>>(&value)) entry["value"] = *l;
    else entry["value"] = nullptr;
    saves[guid] = std::move(entry);
  }
  Json out = Json::object();
  out["Version"] = Version;
  out["Saves"] = std::move(saves);
  return out.dump();
}

namespace {

bool IsInt(const Json& j) {
  // Unsigned numbers are compared before any signed conversion: 18446744073709551615 read as
  // int64_t would turn into -1 and pass the range test below. 2147483648 is one past the largest
  // int and is refused.
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
  if (!j.is_number_integer()) return false;
  int64_t v = j.get<int64_t>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// One entry of "Saves": its value, or none with `why` when it is not a value of a known kind.
std::optional<SaveValue> ReadEntry(const Json& entry, std::string& why) {
  // Both keys are known to be present before the const lookups below, which cannot add a missing
  // one.
  if (!entry.is_object() || !entry.contains("kind") || !entry.contains("value")) {
    why = "not an object with a kind and a value";
    return std::nullopt;
  }
  const Json& kind = entry["kind"];
  const Json& value = entry["value"];
  if (kind == "int") {
    if (IsInt(value)) return SaveValue(value.get<int>());
    why = "an int that is not a whole number within range";
    return std::nullopt;
  }
  if (kind == "intList") {
    std::vector<int> list;
    // One bad element clears ok and ends the loop, so the list is refused whole rather than
    // shortened. An empty array is a valid empty list.
    bool ok = value.is_array();
    for (size_t i = 0; ok && i < value.size(); ++i)
      if ((ok = IsInt(value[i]))) list.push_back(value[i].get<int>());
    if (ok) return SaveValue(std::move(list));
    why = "an intList that is not a list of whole numbers within range";
    return std::nullopt;
  }
  why = "of no known kind";
  return std::nullopt;
}

}  // namespace

void SaveManager::Describe(platform::TypeBuilder<SaveManager>& t) { t.Field("_saveables", &SaveManager::_saveables); }

void SaveManager::Check(platform::LoadContext& ctx) {
  // Guids are the keys of the file, so two values sharing one would overwrite each other's entry
  // on save. The empty guid is tested before the insert and is therefore reported as missing, not
  // as a repeat.
  std::set<std::string> guids;
  for (size_t i = 0; i < _saveables.size(); ++i) {
    platform::ScopedWhere w(ctx, "_saveables[" + std::to_string(i) + "]");
    if (!_saveables[i]) ctx.Error("is none");
    else if (_saveables[i]->_guid.empty()) ctx.Error("has no guid");
    else if (!guids.insert(_saveables[i]->_guid).second) ctx.Error("has the guid of an earlier value");
  }
}

// Works the path out anew on each call, so it follows the current engine's data folder. It also
// refreshes _savePath, which SetAside reads.
const std::string& SaveManager::SavePath() {
  _savePath = (platform::Engine::Current().dataFolder() / kFileName).string();
  return _savePath;
}

void SaveManager::SetAside(const std::string& fault) {
  std::string why;
  if (auto aside = platform::MoveAside(_savePath, &why)) {
    platform::ReportProblem("the kit's save file " + _savePath + " " + fault + "; kept as " + aside->string());
  } else {
    // Remembers the path itself rather than a flag: SaveAll refuses only while its own path equals
    // this one.
    refusedPath_ = _savePath;
    platform::ReportProblem("the kit's save file " + _savePath + " " + fault + " and cannot be moved aside (" + why +
                            "); nothing will be saved over it");
  }
}

void SaveManager::RestoreAll() {
  const std::string& path = SavePath();
  std::error_code ec;
  // A file whose presence cannot be told is tried, and set aside when it cannot be read.
  const bool present = std::filesystem::exists(path, ec) || ec;
  // No text means that the read failed, which differs from a text of no characters: the first sets
  // the file aside, the second counts as no file.
  std::optional<std::string> text;
  std::string why;
  if (present) text = platform::ReadTextFile(path, &why);
  // A file of no bytes holds nothing to lose: the same as no file.
  if (!present || (text && text->empty())) {
    for (auto& s : _saveables)
      if (s) s->RestoreState(s->GetDefaultValue());
  } else {
    // Stays null unless the file passes the checks below, so is_null() later stands for "no usable
    // values".
    Json saves;
    if (!text) {
      SetAside("cannot be read (" + why + ")");
    } else {
      platform::ParsedJson parsed = platform::ParseJson(*text);
      // The order matters: each test relies on the ones before it, so Version and Saves are looked
      // up only in a parsed object. The first failure supplies the reason.
      if (!parsed.ok()) why = parsed.value.is_discarded() ? "not JSON" : parsed.error;
      else if (!parsed.value.is_object()) why = "not a JSON object";
      else if (!parsed.value.contains("Version") || !IsInt(parsed.value["Version"])) why = "no whole-number Version";
      else if (!parsed.value.contains("Saves") || !parsed.value["Saves"].is_object()) why = "no Saves object";
      else saves = std::move(parsed.value["Saves"]);
      if (saves.is_null()) SetAside("is damaged (" + why + ")");
    }
    // The file's values, each by itself: one that does not fit its variable takes the initial value.
    std::vector<std::string> resets;
    // When the file was unusable each value takes its default here, through RestoreState, so its
    // event is raised as in a normal restore.
    for (auto& s : _saveables) {
      if (!s) continue;
      if (saves.is_null()) {
        s->RestoreState(s->GetDefaultValue());
        continue;
      }
      auto it = saves.find(s->_guid);
      if (it == saves.end()) continue;  // not saved yet: it keeps its value
      std::optional<SaveValue> value = ReadEntry(*it, why);
      // The variant index tells the kinds apart: int is 1 and a list is 2. An intList entry for an
      // IntVariable gives 2 against 1 and is refused here, so that the name reaches resets.
      // RestoreState alone would only log it.
      if (value && value->index() != s->GetDefaultValue().index()) {
        why = std::string("an ") + KindName(*value) + " where an " + KindName(s->GetDefaultValue()) + " belongs";
        value.reset();
      }
      if (!value) {
        Log::Error("the saved value of " + s->name() + " is " + why + ": it starts at its initial value");
        resets.push_back(s->name());
        s->RestoreState(s->GetDefaultValue());
        continue;
      }
      s->RestoreState(*value);
    }
    // The file is moved once, after the loop, so that one report can name each reset value. Values
    // already restored stay in memory, and the next save writes a new file beside the one kept.
    if (!resets.empty()) {
      std::string names;
      for (auto& n : resets) names += (names.empty() ? "" : ", ") + n;
      SetAside("had values that could not be kept (reset: " + names + ")");
    }
  }
  // Set before the event, so that a subscriber asking restored() already gets true.
  restored_ = true;
  RestoreCompleted.Raise();
}

bool SaveManager::SaveAll() {
  // The record is updated before the checks below, so a refused or failed save still leaves the
  // latest values in _saveData.
  for (auto& s : _saveables)
    if (s) _saveData.Set(s->_guid, s->CaptureState());
  _saveData.Version = SAVE_VERSION;
  const std::string& path = SavePath();
  // Another copy of the game owns the folder: said once at launch.
  if (platform::FolderHeldElsewhere(path)) return false;
  if (!refusedPath_.empty() && refusedPath_ == path) {
    platform::ReportProblem("Save refused: " + path + " holds a save that could not be read or moved aside");
    return false;
  }
  std::string error;
  if (!platform::WriteFileAtomic(path, _saveData.ToJson(), &error)) {
    platform::ReportProblem("Save failed: " + error);
    return false;
  }
  if (Log::enabled()) Log::Info("Save success to " + path);
  return true;
}

// ---- The component ----

void AutomaticSaveLoad::Describe(platform::TypeBuilder<AutomaticSaveLoad>& t) {
  t.Field("_saveManager", &AutomaticSaveLoad::_saveManager);
  t.Field("_saveAutomatically", &AutomaticSaveLoad::_saveAutomatically);
}

void AutomaticSaveLoad::OnWake() {
  // A component already marked as removed does not count as a rival, so two copies cannot each
  // give way to the other and leave none.
  for (AutomaticSaveLoad* other : engine().FindObjectsOfType<AutomaticSaveLoad>(true))
    if (other != this && !other->removed_ && other->_saveManager == _saveManager) {
      // The mark makes OnStart, OnPause and OnQuit do nothing for this copy, whenever the
      // destruction takes effect. Without it the copy could restore the file over newer values.
      removed_ = true;
      engine().Destroy(&object());
      return;
    }
}

void AutomaticSaveLoad::OnStart() {
  if (removed_ || !_saveManager) return;
  _saveManager->RestoreAll();
  // The root is kept, not just this object, so the whole tree above and around the component stays
  // as well.
  engine().DontDestroyOnLoad(object().root());
}

// A copy that gave way must not save, and the automatic flag governs saving only: OnStart restores
// whatever its setting.
void AutomaticSaveLoad::OnPause(bool paused) {
  if (paused && !removed_ && _saveAutomatically && _saveManager) _saveManager->SaveAll();
}

void AutomaticSaveLoad::OnQuit() {
  if (!removed_ && _saveAutomatically && _saveManager) _saveManager->SaveAll();
}

}  // namespace Pellacore::Tamblewick::Data
