#include "progress/data.h"

#include <chrono>
#include <ctime>
#include <filesystem>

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

template <class List, class Match>
auto* FindFirst(List& list, Match match) {
  for (auto& e : list)
    if (match(e)) return &e;
  return static_cast<typename List::value_type*>(nullptr);
}

// "PlayerData.json.damaged-20261223-131500": says what it is and when it was set aside.
std::filesystem::path DamagedName(const std::filesystem::path& file) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path aside = file;
  aside += std::string(".damaged-") + stamp;
  for (int n = 2; std::filesystem::exists(aside); ++n) {
    aside = file;
    aside += std::string(".damaged-") + stamp + "-" + std::to_string(n);
  }
  return aside;
}

}  // namespace

std::string DATA::FilePath() const { return engine().dataFolder().string() + "/PlayerData.json"; }

void DATA::OnWake() {
  // A store carried over from an earlier scene stays the only one.
  if (engine().FindObjectsOfType<DATA>().size() != 1) {
    removed_ = true;
    engine().Destroy(&object());
    return;
  }
  d = this;
  LoadData();
  engine().DontDestroyOnLoad(&object());
}

void DATA::OnDestroy() {
  if (d == this) d = nullptr;
}

void DATA::LoadData() {
  const std::string path = FilePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) {
    Log::Info("Load failed!");
    CreateData();
  } else {
    std::string why;
    auto text = ReadTextFile(path, &why);
    if (!text) {
      SetAside(path, "cannot be read (" + why + ")");
    } else if (text->empty()) {
      Log::Info("Load failed!");
      CreateData();
    } else if (auto record = PlayerData::FromJson(*text, &why)) {
      playerData = std::move(*record);
    } else {
      SetAside(path, "is damaged (" + why + ")");
    }
  }
  Log::Info("Load success from " + path);
}

void DATA::SetAside(const std::string& path, const std::string& fault) {
  // Never lose a record that could not be read: keep it beside the new one, or, when even that
  // fails, write nothing over it for the rest of the session.
  auto aside = DamagedName(path);
  std::string why;
  if (MoveFile(path, aside, &why)) {
    ReportProblem("the save file " + path + " " + fault + "; kept as " + aside.string() + "; starting with a new record");
  } else {
    refusedPath_ = path;
    ReportProblem("the save file " + path + " " + fault + " and cannot be moved aside (" + why +
                  "); starting with a new record that will not be saved over it");
  }
  CreateData();
}

bool DATA::SaveData() {
  const std::string path = FilePath();
  if (!refusedPath_.empty() && refusedPath_ == path) {
    ReportProblem("Save refused: " + path + " holds a record that could not be read or moved aside");
    return false;
  }
  std::string error;
  if (!WriteFileAtomic(path, playerData.ToJson(), &error)) {
    ReportProblem("Save failed: " + error);
    return false;
  }
  Log::Info("Save success to " + path);
  return true;
}

void DATA::CreateData() { playerData = PlayerData::NewPlayer(); }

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
    CreateData();
    SaveData();
    ReloadActiveScene();
  }
}

void DATA::SkipRunClock() {
  if (auto* clock = engine().directory().Find<Kavrel::IRunClock>(Reach::Active)) clock->SetRemainingTime(5);
}

void DATA::DropRandomWeapon() {
  Object* player = engine().FindWithTag("Player");
  ::DropRandomWeapon(engine(), object().position(), player ? player->position() : object().position());
}
