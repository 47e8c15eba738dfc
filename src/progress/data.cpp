/*
 * Holds the player record in memory and mirrors it in one JSON file. Waking loads the file, which
 * leaves either the record as read or a new one in playerData. A file that is damaged or only
 * partly readable is moved aside; if that fails, its path goes into refusedPath_, which SaveData
 * checks before writing. Messages for the player gather in notices_ until TakeNotices empties it.
 * Changes made through the finders stay in memory until SaveData runs.
 */
#include "progress/data.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/core/services.h"
#include "progress/run_clock.h"
#include "progress/weapon_drop.h"

using namespace platform;

platform::EngineSingleton<DATA> DATA::d;

void DATA::Describe(TypeBuilder<DATA>& t) {
  t.Operation("SaveData", &DATA::SaveData);
  t.Operation("HapusData", &DATA::HapusData);
}

namespace {

// The result points into the list itself, so edits through it change the record, and it must not
// be kept across a change to the list or a new record. Null means no match; among duplicates the
// first wins.
template <class List, class Match>
auto* FindFirst(List& list, Match match) {
  for (auto& e : list)
    if (match(e)) return &e;
  // The cast gives both returns the same pointer type, which auto* deduction needs; a bare nullptr
  // would not compile.
  return static_cast<typename List::value_type*>(nullptr);
}

}  // namespace

std::string DATA::FilePath() const { return engine().dataFolder().string() + "/PlayerData.json"; }

void DATA::OnWake() {
  // A store carried over from an earlier scene stays the only one.
  if (engine().FindObjectsOfType<DATA>().size() != 1) {
    // EveryFrame tests this mark, so a duplicate that still runs after Destroy cannot answer the
    // development keys and save its own unloaded record.
    removed_ = true;
    engine().Destroy(&object());
    return;
  }
  d = this;
  LoadData();
  engine().DontDestroyOnLoad(&object());
}

void DATA::OnDestroy() {
  // A duplicate being destroyed must leave the pointer to the surviving store alone.
  if (d == this) d = nullptr;
}

void DATA::LoadData() {
  const std::string path = FilePath();
  std::error_code ec;
  // A failed check also returns false, but sets ec; it goes on to the read, so a file that may
  // exist is not taken for a first start.
  if (!std::filesystem::exists(path, ec) && !ec) {
    Log::Info("Load failed!");
    CreateData();
  } else {
    std::string why;
    auto text = ReadTextFile(path, &why);
    std::vector<std::string> resets;
    if (!text) {
      SetAside(path, "cannot be read (" + why + ")");
    } else if (text->empty()) {
      // Only a file with no bytes at all: a read that failed is not an empty record.
      Log::Info("Load failed!");
      CreateData();
    } else if (auto record = PlayerData::Salvage(*text, resets, &why)) {
      playerData = std::move(*record);
      if (!resets.empty()) KeepOriginal(path, resets);
    } else {
      SetAside(path, "is damaged (" + why + ")");
    }
  }
  Log::Info("Load success from " + path);
}

namespace {
// The first few of a list of places, for a message.
std::string Places(const std::vector<std::string>& resets) {
  std::string out;
  const size_t shown = std::min<size_t>(resets.size(), 8);
  for (size_t i = 0; i < shown; ++i) {
    const std::string& r = resets[i];
    // Cuts each entry at its first colon, or at 120 characters: "a.b: bad" gives "a.b". With no
    // colon, find returns npos and the minimum picks 120.
    out += (i ? ", " : "") + r.substr(0, std::min(r.find(':'), size_t{120}));
  }
  // Ten resets give eight places and " and 2 more".
  if (resets.size() > shown) out += " and " + std::to_string(resets.size() - shown) + " more";
  return out;
}
}  // namespace

// Needs at least one reset, since the report reads resets.front().
void DATA::KeepOriginal(const std::string& path, const std::vector<std::string>& resets) {
  // The record keeps what it could read; the file as it was stays beside it, or, when it cannot
  // be moved, this session writes nothing over it.
  std::string why;
  std::string fields = Places(resets);
  if (auto aside = MoveAside(path, &why)) {
    ReportProblem("the save file " + path + " had values that could not be kept (" + resets.front() +
                  (resets.size() > 1 ? ", ..." : "") + "); reset: " + fields + "; the file as it was is kept as " +
                  aside->string());
    notices_.push_back({"Save repaired", "Some of your progress could not be read and was reset: " + fields +
                                             ". The old save is kept as " + aside->filename().string() + "."});
  } else {
    refusedPath_ = path;
    ReportProblem("the save file " + path + " had values that could not be kept (reset: " + fields +
                  ") and cannot be moved aside (" + why + "); nothing will be saved over it");
    notices_.push_back({"Save repaired", "Some of your progress could not be read and was reset: " + fields +
                                             ". The old save could not be kept aside, so nothing will be saved."});
  }
}

// Unlike KeepOriginal this ends in CreateData, whichever way the move went. The new record is only
// in memory until the next save.
void DATA::SetAside(const std::string& path, const std::string& fault) {
  // Never lose a record that could not be read: keep it beside the new one, or, when even that
  // fails, write nothing over it for the rest of the session.
  std::string why;
  if (auto aside = MoveAside(path, &why)) {
    ReportProblem("the save file " + path + " " + fault + "; kept as " + aside->string() +
                  "; starting with a new record");
    notices_.push_back({"Save damaged", "Your save could not be read. It is kept as " + aside->filename().string() +
                                            ", and a new game begins."});
  } else {
    refusedPath_ = path;
    ReportProblem("the save file " + path + " " + fault + " and cannot be moved aside (" + why +
                  "); starting with a new record that will not be saved over it");
    notices_.push_back({"Save damaged",
                        "Your save could not be read or kept aside. A new game begins, and "
                        "nothing will be saved over the old one."});
  }
  CreateData();
}

bool DATA::SaveData() {
  const std::string path = FilePath();
  // Another copy of the game owns the folder: said once at launch, not at every save.
  if (FolderHeldElsewhere(path)) return false;
  if (!refusedPath_.empty() && refusedPath_ == path) {
    ReportProblem("Save refused: " + path + " holds a record that could not be read or moved aside");
    return false;
  }
  std::string error;
  if (!WriteFileAtomic(path, playerData.ToJson(), &error)) {
    ReportProblem("Save failed: " + error);
    // Once until a save works again: the game saves at every coin.
    if (!saveFailureTold_)
      notices_.push_back({"Save failed", "Your progress could not be saved: " + error.substr(0, 300)});
    // While saves keep failing each one is reported, but the player gets one notice; a save that
    // works clears the flag, so a later failure is told again.
    saveFailureTold_ = true;
    return false;
  }
  saveFailureTold_ = false;
  if (Log::enabled()) Log::Info("Save success to " + path);
  return true;
}

// Hands over the queued notices and leaves the queue empty, so none is returned twice.
std::vector<std::pair<std::string, std::string>> DATA::TakeNotices() { return std::exchange(notices_, {}); }

void DATA::CreateData() { playerData = PlayerData::NewPlayer(); }

// Removes only the file. playerData keeps its values, so a later successful SaveData writes the
// file again.
void DATA::HapusData() {
  const std::string path = FilePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    Log::Warning("File not found. Nothing to remove.");
    return;
  }
  std::filesystem::remove(path, ec);
  if (ec) ReportProblem("cannot remove " + path + ": " + ec.message());
  else Log::Info("File removed successfully.");
}

MyCharacter* DATA::FindMyCharacter(const std::string& ID) {
  return FindFirst(playerData.myCharacters, [&](auto& e) { return e.ID == ID; });
}
// Matches part of an ID and takes the first in list order: "Ar" finds "Archer". An empty ID
// matches the first character.
MyCharacter* DATA::FindMyCharacterContains(const std::string& ID) {
  return FindFirst(playerData.myCharacters, [&](auto& e) { return e.ID.find(ID) != std::string::npos; });
}
MyAchivement* DATA::FindMyAchivement(const std::string& ID) {
  return FindFirst(playerData.myAchivement, [&](auto& e) { return e.ID == ID; });
}
MyTalent* DATA::FindMyTalent(const std::string& ID) {
  return FindFirst(playerData.myTalent, [&](auto& e) { return e.ID == ID; });
}
MyWeapon* DATA::FindMyWeapon(const std::string& ID) {
  return FindFirst(playerData.myWeapons, [&](auto& e) { return e.ID == ID; });
}
MyRelic* DATA::FindMyRelic(const std::string& ID) {
  return FindFirst(playerData.myRelic, [&](auto& e) { return e.ID == ID; });
}
MySkill* DATA::FindMySkill(const std::string& ID) {
  return FindFirst(playerData.mySkills, [&](auto& e) { return e.ID == ID; });
}
MyItem* DATA::FindMyItem(const std::string& ID) {
  return FindFirst(playerData.myItems, [&](auto& e) { return e.nama == ID; });
}

void DATA::ReloadActiveScene() { engine().LoadScene(engine().activeSceneName()); }

void DATA::EveryFrame() {
  if (removed_ || !engine().config().developmentKeys) return;
  Input& in = engine().input();
  if (in.GetKeyUp("Space")) {
    SaveData();
    ReloadActiveScene();
  }
  if (in.GetKeyUp("F")) {
    for (auto& r : playerData.myRelic) r.isUnlock = false;
    SaveData();
    ReloadActiveScene();
  }
  if (in.GetKeyUp("G")) SkipRunClock();
  if (in.GetKeyUp("S")) DropRandomWeapon();
  if (in.GetKeyUp("Z")) {
    // The new record has to be in place before the save, which writes whatever playerData holds.
    CreateData();
    SaveData();
    ReloadActiveScene();
  }
}

void DATA::SkipRunClock() {
  if (auto* clock = engine().directory().Find<Kavrel::IRunClock>(Reach::Active)) clock->SetRemainingTime(5);
}

// With no object tagged Player the store's own position serves for both points. The :: reaches the
// free function, which this member's name would otherwise hide.
void DATA::DropRandomWeapon() {
  Object* player = engine().FindWithTag("Player");
  ::DropRandomWeapon(engine(), object().position(), player ? player->position() : object().position());
}
