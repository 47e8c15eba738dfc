#pragma once
// The character panel of the hub: a tile per character (a question mark while it is locked), the
// one under the cursor with its description, starting weapon, bonus lines and a 3D preview, and
// the confirm button that stores the choice and starts a new timed run.
#include <memory>
#include <string>

#include "combat/character_so.h"
#include "platform/core/engine_singleton.h"
#include "platform/render/material.h"
#include "platform/ui/ui.h"

class CharacterManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "CharacterManager";
  static void Describe(platform::TypeBuilder<CharacterManager>& t);

  static platform::EngineSingleton<CharacterManager> instance;
  // The tile template (children "Mask/icon" and "selected", a button on its root), kept inactive.
  platform::Handle<platform::Object> charPiece;
  platform::Handle<platform::Object> content;
  platform::Handle<platform::Button> select;
  platform::Handle<platform::Text> txtDesc, txtName;
  platform::Handle<platform::Image> imgChar;
  platform::Handle<platform::Object> groupBonus;
  platform::Handle<platform::Text> txtBonusTemplate;  // kept inactive
  // One preview model per character, named like its asset; the second child carries the body.
  platform::Handle<platform::Object> characterGroup;
  std::shared_ptr<platform::Sprite> tandaTanya;
  platform::Handle<platform::Image> imgWeapon;
  std::shared_ptr<platform::Material> driverMat, driverOutlineMat;
  std::shared_ptr<CharacterSO> current;
  // Holds the preview models and what lies behind them; shown only while the panel is open.
  platform::Handle<platform::Object> stage;

  // Adds a locked entry (unlocked for the default character) for every character without one.
  void InitMyChar();
  // Rebuilds the tiles and puts the cursor on the stored character.
  void InitChar();
  void SetInfo(CharacterSO& character);
  void CheckBonusEffect(float bonuStats, const std::string& text);
  void Coblos(std::shared_ptr<CharacterSO> character, platform::Object* b);
  void DisableAll();
  // Stores the character under the cursor and starts a new run; refused for a locked one.
  void ConfirmCoblos();

  bool IsUnlocked(const CharacterSO& character) const;
  void ShowStage(bool shown);

  void OnWake() override { instance = this; }
  void OnStart() override;
  void OnDestroy() override;

 private:
  // A line of the bonus group from the template, tall enough for every line of its text.
  void AddLine(const std::string& text);
};
