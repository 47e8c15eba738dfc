/*
 * Runs the hub's character choice: a tile for each character asset, a panel with the details of
 * the one being viewed, and a confirm step that stores the choice and loads the "Main" scene.
 * OnStart first gives each character an entry in the player record, then builds the tiles. A tap
 * on a tile goes to Coblos, which sets current and refreshes the panel through SetInfo;
 * ConfirmCoblos later reads current. Locked characters can be viewed but not confirmed, and
 * IsUnlocked decides this everywhere from the record.
 */
#include "hub/character_manager.h"

#include <algorithm>

#include "control/input_channel.h"
#include "hub/achivement_so.h"
#include "hub/screen_parts.h"
#include "platform/core/services.h"
#include "platform/render/renderers.h"
#include "progress/data.h"
#include "progress/number_text.h"
#include "progress/sound.h"

using namespace platform;

platform::EngineSingleton<CharacterManager> CharacterManager::instance;

void CharacterManager::Describe(TypeBuilder<CharacterManager>& t) {
  t.Field("charPiece", &CharacterManager::charPiece);
  t.Field("content", &CharacterManager::content);
  t.Field("select", &CharacterManager::select);
  t.Field("txtDesc", &CharacterManager::txtDesc);
  t.Field("txtName", &CharacterManager::txtName);
  t.Field("imgChar", &CharacterManager::imgChar);
  t.Field("groupBonus", &CharacterManager::groupBonus);
  t.Field("txtBonusTemplate", &CharacterManager::txtBonusTemplate);
  t.Field("characterGroup", &CharacterManager::characterGroup);
  t.Field("tandaTanya", &CharacterManager::tandaTanya);
  t.Field("imgWeapon", &CharacterManager::imgWeapon);
  t.Field("driverMat", &CharacterManager::driverMat);
  t.Field("driverOutlineMat", &CharacterManager::driverOutlineMat);
  t.Field("stage", &CharacterManager::stage);
  t.Operation("InitChar", &CharacterManager::InitChar);
  t.Operation("InitMyChar", &CharacterManager::InitMyChar);
  t.Operation("DisableAll", &CharacterManager::DisableAll);
  t.Operation("ConfirmCoblos", &CharacterManager::ConfirmCoblos);
}

void CharacterManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The order matters: IsUnlocked treats a missing entry as locked, so on a fresh record the default
// character would be drawn as locked if the tiles came first.
void CharacterManager::OnStart() {
  InitMyChar();
  InitChar();
}

namespace {
void Click() { PlaySound("Click"); }
using hubparts::ImageAt;
using hubparts::RemoveChildren;
}  // namespace

// The asset's name is the key into the record, so renaming an asset loses its unlock. Without a
// store or an entry the character counts as locked.
bool CharacterManager::IsUnlocked(const CharacterSO& character) const {
  MyCharacter* entry = DATA::d ? DATA::d->FindMyCharacter(character.name()) : nullptr;
  return entry && entry->isUnlock;
}

// Entries that exist are skipped, which keeps earned unlocks; a character added later gets a
// locked entry. Only kDefault starts unlocked, and the record is saved only when something was
// added.
void CharacterManager::InitMyChar() {
  DATA* store = DATA::d;
  if (!store) return;
  bool added = false;
  for (auto& character : engine().assets().LoadAll<CharacterSO>(CharacterSO::kFolder)) {
    const std::string id = character->name();
    if (store->FindMyCharacter(id)) continue;
    store->playerData.myCharacters.push_back(MyCharacter{id, id == CharacterSO::kDefault});
    added = true;
  }
  if (added) store->SaveData();
}

// May be called again at any time: the old tiles and bonus lines go first, so nothing is doubled.
void CharacterManager::InitChar() {
  RemoveChildren(content.get());
  RemoveChildren(groupBonus.get());

  const std::string stored = DATA::d ? DATA::d->playerData.selectedCharacter : std::string();
  if (auto found = CharacterSO::Load(engine(), stored)) current = found;
  // With the stored character's asset gone, what is shown stays as it is (a log line says why).
  if (select) select->interactable = true;

  if (!charPiece || !content) return;
  for (auto& character : engine().assets().LoadAll<CharacterSO>(CharacterSO::kFolder)) {
    Object* tile = engine().Instantiate(*charPiece, content.get());
    tile->name = character->name();
    tile->SetLocalScale(Vec3(1));
    tile->SetActive(true);
    if (Image* icon = ImageAt(tile, "Mask/icon")) icon->sprite = IsUnlocked(*character) ? character->sprite : tandaTanya;
    Object* selected = tile->Find("selected");
    const bool isCurrent = current && current->name() == character->name();
    if (selected) selected->SetActive(isCurrent);
    // The panel is filled from inside the loop, so it changes only when current is among the
    // loaded characters.
    if (isCurrent) SetInfo(*current);
    if (auto* button = tile->GetComponent<Button>()) {
      Handle<CharacterManager> self = this;
      Handle<Object> b = tile;
      // The listener holds the component and the tile by handle and tests the component before
      // use; Coblos accepts a null tile. The character is held by shared pointer, so its asset
      // lives as long as the listener.
      button->onClick.AddListener([self, character, b] {
        if (self) self->Coblos(character, b.get());
      });
    }
  }
}

// Showing the stage turns player input off and hiding it turns input on again, so each call with
// true needs a later one with false.
void CharacterManager::ShowStage(bool shown) {
  if (stage) stage->SetActive(shown);
  // The player stands still while choosing.
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = !shown;
}

void CharacterManager::AddLine(const std::string& text) {
  if (!txtBonusTemplate || !groupBonus) return;
  Object* line = engine().Instantiate(txtBonusTemplate->object(), groupBonus.get());
  line->SetLocalScale(Vec3(1));
  line->SetActive(true);
  auto* t = line->GetComponent<Text>();
  if (!t) return;
  t->text = text;
  // The template's height is taken as one line. "Complete:\nName" has one line break, so it counts
  // as 2 lines and its rectangle becomes twice as high.
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  if (auto* rect = line->GetComponent<RectTransform>(); rect && lines > 1)
    rect->SetSizeWithCurrentAnchors(1, rect->size().y * static_cast<float>(lines));
}

// Bonuses are stored as percentages, not fractions: ten percent is 10, not 0.1. Zero or a negative
// value adds no line.
void CharacterManager::CheckBonusEffect(float bonuStats, const std::string& text) {
  if (bonuStats <= 0) return;
  AddLine("+" + ShortestNumber(bonuStats) + "% " + text);
}

// Texts, images and bonuses come from the argument, but the preview model comes from current, so
// callers set current to the same character first.
void CharacterManager::SetInfo(CharacterSO& character) {
  RemoveChildren(groupBonus.get());
  // All models are switched off first, so at most the one turned on below remains visible.
  if (characterGroup)
    for (Object* model : characterGroup->children()) model->SetActive(false);

  if (txtDesc) txtDesc->text = character.description;
  if (txtName) txtName->text = character.namaChar;

  std::shared_ptr<Material> material;
  if (IsUnlocked(character)) {
    if (imgChar) imgChar->sprite = character.sprite;
    if (imgWeapon) imgWeapon->sprite = character.starterWeapon ? character.starterWeapon->icon : nullptr;
    CheckBonusEffect(character.atk, "ATK");
    CheckBonusEffect(character.hp, "Max HP");
    CheckBonusEffect(character.exp, "EXP Gain");
    CheckBonusEffect(character.energyWeapon, "Energy Weapon");
    CheckBonusEffect(character.energyWeaponAtk, "Energy Weapon ATK");
    CheckBonusEffect(character.repairVehicle, "Auto Repair Vehicle");
    CheckBonusEffect(character.speed, "Speed");
    CheckBonusEffect(character.dodge, "Dodge");
    CheckBonusEffect(character.critChange, "Crit Change");
    CheckBonusEffect(character.cooldown, "Reduce Cooldown");
    CheckBonusEffect(character.gunWeaponAtk, "Gun Weapon ATK");
    CheckBonusEffect(character.coin, "Coins Gain");
    CheckBonusEffect(character.scrap, "Scraps Gain");
    CheckBonusEffect(character.lifesteal, "Lifesteal");
    material = driverMat;
  } else {
    if (imgChar) imgChar->sprite = tandaTanya;
    if (imgWeapon) imgWeapon->sprite = tandaTanya;
    auto list = engine().assets().Load<AchivementSO>(AchivementSO::kPath);
    // A reward matches when it is part of the asset name: "Fox" would fit "Driver_Fox". The test
    // for an empty reward is needed because an empty string is found in every name. Several
    // matching achievements add a line each.
    if (list)
      for (auto& a : list->Achives)
        if (!a.bonusReward.empty() && character.name().find(a.bonusReward) != std::string::npos)
          AddLine("<color=green>Complete:\n" + a.namaAchivement + "</color>");
    material = driverOutlineMat;
  }

  // The texts are already in place here, so a missing preview model costs only the model.
  if (!current || !characterGroup) return;
  Object* model = characterGroup->Find(current->name());
  if (!model) {
    Log::Warning("No preview model for " + current->name());
    return;
  }
  model->SetActive(true);
  // The body is taken to be the model's second child; a model with fewer than two children keeps
  // its own material.
  if (model->children().size() >= 2)
    if (auto* body = model->children()[1]->GetComponent<ModelRenderer>()) body->SetMaterial(material);
}

// Clears only the marks on the tiles; current and the panel stay as they are.
void CharacterManager::DisableAll() {
  if (!content) return;
  for (Object* tile : content->children())
    if (Object* selected = tile->Find("selected")) selected->SetActive(false);
}

void CharacterManager::Coblos(std::shared_ptr<CharacterSO> character, Object* b) {
  if (!character) return;
  Click();
  // Set before SetInfo, which picks the preview model by current; otherwise the previous
  // character's model would appear beside the new texts.
  current = character;
  SetInfo(*character);
  // All marks are cleared before the new one is set, or the tapped tile would lose its own.
  DisableAll();
  if (b)
    if (Object* selected = b->Find("selected")) selected->SetActive(true);
  // A locked character stays in current so that its unlock condition can be read, while the
  // confirm button goes dead.
  if (select) select->interactable = IsUnlocked(*character);
}

void CharacterManager::ConfirmCoblos() {
  DATA* store = DATA::d;
  if (!store || !current) return;
  // The confirm button is off for a locked character; a call by name is refused the same way.
  if (!IsUnlocked(*current)) {
    Log::Warning("Character " + current->name() + " is locked");
    return;
  }
  store->playerData.selectedCharacter = current->name();
  // A new run never resumes an old snapshot, whatever path led here.
  store->playerData.inGameSave = InGameSave();
  // One save covers both the choice and the emptied snapshot, and it comes before the scene load
  // is requested.
  store->SaveData();
  Click();
  engine().LoadScene("Main");
}
