#pragma once
// The progress store: the one owner of the player record, on an object that survives scene loads.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"
#include "progress/player_data.h"

class DATA : public platform::Component {
 public:
  static constexpr const char* kTypeName = "DATA";
  static void Describe(platform::TypeBuilder<DATA>& t);

  // The surviving store; none before the first scene's store wakes.
  static platform::EngineSingleton<DATA> d;
  PlayerData playerData;

  void LoadData();
  // Writes the whole record, replacing the file atomically. False (and the old file kept) when the
  // write fails, or when the file holds a record that could be neither read nor moved aside.
  bool SaveData();
  void CreateData();
  void HapusData();

  MyCharacter* FindMyCharacter(const std::string& ID);
  MyCharacter* FindMyCharacterContains(const std::string& ID);
  MyAchivement* FindMyAchivement(const std::string& ID);
  MyTalent* FindMyTalent(const std::string& ID);
  MyWeapon* FindMyWeapon(const std::string& ID);
  MyRelic* FindMyRelic(const std::string& ID);
  MySkill* FindMySkill(const std::string& ID);
  MyItem* FindMyItem(const std::string& ID);
  // First option of the list (skill options of a group) whose `nama` equals the text.
  template <class Option>
  Option* FindSkillOption(const std::string& ID, std::vector<Option>& ss) {
    for (auto& o : ss)
      if (o.nama == ID) return &o;
    return nullptr;
  }

  std::string FilePath() const;
  // What the player should be told about the record (title and text): a file set aside, fields
  // reset, a save that failed. Taken once; the runner shows them in a notice.
  std::vector<std::pair<std::string, std::string>> TakeNotices();

  void OnWake() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  void ReloadActiveScene();
  void DropRandomWeapon();
  void SkipRunClock();
  // Moves an unreadable record aside and starts a new one; `fault` says what was wrong.
  void SetAside(const std::string& path, const std::string& fault);
  // Moves the original file aside after a load that had to reset fields.
  void KeepOriginal(const std::string& path, const std::vector<std::string>& resets);
  std::vector<std::pair<std::string, std::string>> notices_;
  bool saveFailureTold_ = false;
  bool removed_ = false;
  // The file this session must not write: it holds a record that could be neither read nor moved.
  std::string refusedPath_;
};
