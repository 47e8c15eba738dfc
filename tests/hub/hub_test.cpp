// The hub scene "NewHome" of the game's own content: what it does when it opens, the tabs, the
// play flow with and without an unfinished run, and the character panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "control/input_channel.h"
#include "engine_fixture.h"
#include "hub/hub_fixture.h"
#include "hub/character_manager.h"
#include "hub/new_home.h"
#include "platform/core/engine.h"
#include "platform/render/renderers.h"
#include "platform/ui/ui.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "run/game_play_manager.h"
#include "types.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;
using Kavrel::GamePlayManager;
using Kavrel::NewHome;

// Opens the hub scene and keeps its two controllers at hand. A test that needs a particular record
// calls Saved before Open, as the hub reads the file while opening; after Open, record() is the
// one in memory and OnDisk() reads the file again.
class Hub : public testkit::HubTest {
 protected:
  // The log is cleared here so that a later Log::Contains finds messages of this test alone.
  Hub() : HubTest("hub-") {
    Log::SetEnabled(true);
    Log::Clear();
  }
  void Open() {
    testkit::SceneTest::Open("NewHome");
    Log::SetEnabled(true);  // the scene utility switched the log off as it woke
    RunFor(0.1);
    // The instances are read after a short run, so the scene's components have woken and set them.
    hub = NewHome::instance;
    chars = CharacterManager::instance;
    ASSERT_TRUE(hub && chars && DATA::d);
  }
  Object* Tile(const std::string& name) { return At("Canvas/PanelCharacter/Details/Tiles/" + name); }
  // One text per child of the bonus group, in child order, so a test comparing the vector checks
  // both the wording and the order, and that no line of an earlier character is left.
  std::vector<std::string> BonusLines() {
    std::vector<std::string> out;
    for (Object* line : chars->groupBonus->children()) out.push_back(line->GetComponent<Text>()->text);
    return out;
  }
  Object* Preview(const std::string& name) { return chars->characterGroup->Find(name); }
  // The body is taken as the second child of the preview model, so this depends on the order of
  // the children in the scene.
  ModelRenderer* PreviewBody(const std::string& name) {
    return Preview(name)->children()[1]->GetComponent<ModelRenderer>();
  }

  NewHome* hub = nullptr;
  CharacterManager* chars = nullptr;
};

TEST_F(Hub, AFirstLaunchShowsTheFirstMapAndSavesTheNewRecordWithoutTheLastRunsSkills) {
  Open();
  EXPECT_EQ(hub->txtNameMap->text, "1. Ashfield");
  EXPECT_EQ(hub->imgMap->sprite, engine->assets().Load<Sprite>("Sprites/Map0"));
  EXPECT_EQ(hub->txtDifficulty->text, "Normal");
  EXPECT_EQ(engine->input().updateMode(), InputUpdateMode::PhysicsStep);
  EXPECT_FALSE(CurrencyUI::currencyUI->diffStatus->activeSelf());
  // Read back from the file rather than from memory, which shows that opening the hub alone
  // already saves the record.
  PlayerData saved = OnDisk();
  EXPECT_EQ(saved.ID, "") << "a new player's record";
  ASSERT_EQ(saved.myCharacters.size(), 7u) << "every character got its entry";
  EXPECT_EQ(saved.myCharacters[0].ID, "1_Rookies");
  EXPECT_TRUE(saved.myCharacters[0].isUnlock);
  // Starts at 1 because entry 0 is the default character, the one unlocked from the beginning.
  for (size_t i = 1; i < saved.myCharacters.size(); ++i) EXPECT_FALSE(saved.myCharacters[i].isUnlock) << i;
  EXPECT_EQ(hub->panel(), "home");
}

TEST_F(Hub, TheMapLabelCountsFromOneAndTheRunsSkillsAreCleared) {
  Saved([](PlayerData& r) {
    r.playerMap = 2;
    r.difficulty = 4;
    r.mySkills.push_back({"Offense", "Sharp", 2});
  });
  Open();
  // rfind with position 0 can match only at the start, so this is a test for the prefix: stored
  // map 2 is shown as "3. ".
  EXPECT_EQ(hub->txtNameMap->text.rfind("3. ", 0), 0u) << hub->txtNameMap->text;
  EXPECT_EQ(hub->txtDifficulty->text, "Hell I");
  EXPECT_TRUE(record().mySkills.empty());
  EXPECT_TRUE(OnDisk().mySkills.empty());
}

TEST_F(Hub, TheTabsMoveTheTalentPanelAndSwapTheirLooksIn0Point2Seconds) {
  Open();
  Object* talent = hub->panelTalent.get();
  // Kept from before the first move, since the way back must end at this place and not at zero,
  // where the panel sits when shown.
  Vec3 rest = talent->localPosition();
  Object* homeIcon = hub->btnHome->object().Find("Image");
  Object* talentIcon = hub->btnTalent->object().Find("Image");
  hub->GoTalent();
  // Half of the 0.2 s move; the next 0.15 s bring the total to 0.25 s, beyond its end.
  RunFor(0.1);
  EXPECT_GT(glm::length(talent->localPosition()), 1.0f) << "still on its way";
  RunFor(0.15);
  EXPECT_NEAR(glm::length(talent->localPosition()), 0, 1e-3);
  EXPECT_NEAR(talentIcon->localPosition().y, NewHome::kSelectedIconHeight, 1e-3);
  EXPECT_NEAR(talentIcon->GetComponent<RectTransform>()->size().x, 80, 1e-3);
  EXPECT_NEAR(homeIcon->GetComponent<RectTransform>()->size().x, 55, 1e-3);
  EXPECT_NEAR(glm::length(homeIcon->localPosition()), 0, 1e-3);
  EXPECT_TRUE(hub->btnTalent->object().Find("txt")->activeSelf());
  EXPECT_FALSE(hub->btnHome->object().Find("txt")->activeSelf());
  EXPECT_EQ(hub->btnTalent->object().GetComponent<Image>()->sprite, hub->btnActive);
  EXPECT_EQ(hub->btnHome->object().GetComponent<Image>()->sprite, hub->btnNonactive);
  EXPECT_EQ(hub->panel(), "talent");

  // The way back goes through the button itself, while the way out called GoTalent directly, so
  // both entries are covered.
  hub->btnHome->Press();
  RunFor(0.25);
  EXPECT_NEAR(glm::distance(talent->localPosition(), rest), 0, 1e-3);
  EXPECT_NEAR(homeIcon->localPosition().y, NewHome::kSelectedIconHeight, 1e-3);
  EXPECT_FALSE(hub->btnTalent->object().Find("txt")->activeSelf());
  EXPECT_EQ(hub->panel(), "home");
}

TEST_F(Hub, PlayWithoutAnUnfinishedRunOpensTheCharacterPanelOnTheStoredCharacter) {
  Open();
  At("Canvas/HomeView/BtnPlay")->GetComponent<Button>()->Press();
  RunFor(0.25);
  EXPECT_NEAR(glm::length(hub->panelCharacter->localPosition()), 0, 1e-3);
  EXPECT_EQ(Notice::notice->object().GetComponent<CanvasGroup>()->alpha, 0) << "nothing to ask";
  EXPECT_EQ(hub->panel(), "character");
  EXPECT_TRUE(chars->stage->activeSelf());
  EXPECT_FALSE(Pellacore::Tamblewick::Actors::InputChannel::Shared()->IsActive) << "the player stands still while choosing";

  // A new player: the default character under the cursor and unlocked, every other one a question mark.
  ASSERT_EQ(chars->content->children().size(), 7u);
  ASSERT_TRUE(chars->current);
  EXPECT_EQ(chars->current->name(), "1_Rookies");
  EXPECT_TRUE(Tile("1_Rookies")->Find("selected")->activeSelf());
  EXPECT_EQ(Tile("1_Rookies")->Find("Mask/icon")->GetComponent<Image>()->sprite, chars->current->sprite);
  for (Object* tile : chars->content->children()) {
    if (tile->name == "1_Rookies") continue;
    EXPECT_FALSE(tile->Find("selected")->activeSelf()) << tile->name;
    EXPECT_EQ(tile->Find("Mask/icon")->GetComponent<Image>()->sprite, chars->tandaTanya) << tile->name;
  }
  EXPECT_EQ(chars->txtName->text, "Rookie");
  EXPECT_EQ(chars->imgWeapon->sprite, chars->current->starterWeapon->icon);
  EXPECT_EQ(BonusLines(), std::vector<std::string>{"+5% EXP Gain"});
  EXPECT_TRUE(Preview("1_Rookies")->activeSelf());
  EXPECT_FALSE(Preview("2_Slugger")->activeSelf());
  // Unlocked previews wear driverMat and locked ones driverOutlineMat; the next test checks the
  // change from one to the other.
  EXPECT_EQ(PreviewBody("1_Rookies")->sharedMaterial, chars->driverMat);
  EXPECT_TRUE(chars->select->interactable);

  // Leaving by the back button has to undo what opening did: the preview stage goes off and the
  // shared input channel comes on again, or the player could not move in the hub.
  At("Canvas/PanelCharacter/Details/BtnBack")->GetComponent<Button>()->Press();
  RunFor(0.25);
  EXPECT_EQ(hub->panel(), "home");
  EXPECT_FALSE(chars->stage->activeSelf());
  EXPECT_TRUE(Pellacore::Tamblewick::Actors::InputChannel::Shared()->IsActive);
}

TEST_F(Hub, ALockedCharacterShowsQuestionMarksAndTheAchievementThatUnlocksItAndCannotBeConfirmed) {
  Open();
  hub->GoCharacter();
  RunFor(0.25);
  Tile("2_Slugger")->GetComponent<Button>()->Press();
  EXPECT_EQ(chars->current->name(), "2_Slugger");
  EXPECT_EQ(chars->imgChar->sprite, chars->tandaTanya);
  EXPECT_EQ(chars->imgWeapon->sprite, chars->tandaTanya);
  EXPECT_EQ(BonusLines(), std::vector<std::string>{"<color=green>Complete:\nHome Run</color>"});
  EXPECT_FALSE(chars->select->interactable);
  EXPECT_TRUE(Tile("2_Slugger")->Find("selected")->activeSelf());
  EXPECT_FALSE(Tile("1_Rookies")->Find("selected")->activeSelf());
  EXPECT_TRUE(Preview("2_Slugger")->activeSelf());
  EXPECT_FALSE(Preview("1_Rookies")->activeSelf());
  EXPECT_EQ(PreviewBody("2_Slugger")->sharedMaterial, chars->driverOutlineMat);

  chars->ConfirmCoblos();  // by name, past the switched-off button
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "NewHome") << "a locked character starts no run";
  EXPECT_EQ(OnDisk().selectedCharacter, "");

  // Claimed later: the panel shows it as the player's own, with its bonus lines in order.
  DATA::d->FindMyCharacter("2_Slugger")->isUnlock = true;
  // The flag was changed in the record alone, so the tile is pressed again to make the panel read
  // it. The achievement line must give way to the bonus lines.
  Tile("2_Slugger")->GetComponent<Button>()->Press();
  EXPECT_EQ(BonusLines(), (std::vector<std::string>{"+10% ATK", "+15% Max HP"}));
  EXPECT_TRUE(chars->select->interactable);
  EXPECT_EQ(PreviewBody("2_Slugger")->sharedMaterial, chars->driverMat);
}

TEST_F(Hub, AnUnfinishedRunIsOfferedAndDecliningDiscardsItForGood) {
  Saved([](PlayerData& r) {
    r.inGameSave.isInGame = true;
    r.inGameSave.timeRemaining = 300;
  });
  Open();
  hub->GoCharacter();
  RunFor(0.05);
  Notice* notice = Notice::notice;
  Object* confirm = notice->popupConfirm.get();
  EXPECT_TRUE(confirm->activeSelf());
  EXPECT_EQ(confirm->FindDeep("Text_Title")->GetComponent<Text>()->text, "Notice!");
  EXPECT_EQ(confirm->FindDeep("Text_Info")->GetComponent<Text>()->text, "Continue unfinished battle?");
  EXPECT_EQ(confirm->Find("Button_Ok/GroupCash")->children().front()->GetComponent<Text>()->text, "Confirm");
  EXPECT_EQ(hub->panel(), "home") << "the panel waits for the answer";

  confirm->FindDeep("Button_Cancel")->GetComponent<Button>()->Press();
  RunFor(0.25);
  EXPECT_EQ(hub->panel(), "character");
  EXPECT_FALSE(record().inGameSave.isInGame);
  EXPECT_FALSE(OnDisk().inGameSave.isInGame) << "saved at once";

  // Going home and back enters the play flow a second time, now with the run's flag cleared, so
  // the panel opens directly.
  hub->GoHome();
  RunFor(0.25);
  hub->GoCharacter();
  RunFor(0.25);
  EXPECT_EQ(notice->object().GetComponent<CanvasGroup>()->alpha, 0) << "nothing is asked again";
  EXPECT_EQ(hub->panel(), "character");
}

// Escape (a phone's Back) is not an answer: the question closes, the run stays for the next PLAY.
TEST_F(Hub, EscapeOnTheUnfinishedRunQuestionKeepsTheRunAndPlayAsksAgain) {
  Saved([](PlayerData& r) {
    r.inGameSave.isInGame = true;
    r.inGameSave.timeRemaining = 300;
  });
  Open();
  hub->GoCharacter();
  RunFor(0.05);
  Notice* notice = Notice::notice;
  auto* overlay = notice->object().GetComponent<CanvasGroup>();
  // Asserted first, as the check for a closed question below would mean nothing if it had never
  // been open.
  ASSERT_TRUE(overlay->blocksRaycasts);
  engine->input().Queue({InputEvent::KeyDown, "Escape"});
  engine->input().Queue({InputEvent::KeyUp, "Escape"});
  RunFor(0.25);
  EXPECT_FALSE(overlay->blocksRaycasts) << "the question closed";
  EXPECT_EQ(hub->panel(), "home");
  EXPECT_TRUE(record().inGameSave.isInGame);
  EXPECT_TRUE(OnDisk().inGameSave.isInGame) << "the snapshot is still on disk";
  EXPECT_EQ(engine->activeSceneName(), "NewHome");

  // Since the flag survived, the same call must reach the question again instead of the character
  // panel.
  hub->GoCharacter();
  RunFor(0.05);
  EXPECT_TRUE(overlay->blocksRaycasts) << "asked again";
  EXPECT_TRUE(notice->popupConfirm->activeSelf());
}

TEST_F(Hub, AcceptingTheUnfinishedRunLoadsTheRunWhichResumesFromTheSnapshot) {
  Saved([](PlayerData& r) {
    r.inGameSave.isInGame = true;
    r.inGameSave.timeRemaining = 200;
    r.inGameSave.activeCharacter = "1_Rookies";
  });
  Open();
  hub->GoCharacter();
  RunFor(0.05);
  // The button loads another scene, so the checks after it use the run's manager and DATA::d in
  // place of hub and chars.
  Notice::notice->popupConfirm->Find("Button_Ok")->GetComponent<Button>()->Press();
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "Main");
  ASSERT_NE(GamePlayManager::instance, nullptr);
  // The tolerance covers the time that passes in the run during the 0.1 s after the press.
  EXPECT_NEAR(GamePlayManager::instance->timeRemaining, 200, 0.2) << "the run restored itself from it";
  EXPECT_FALSE(DATA::d->playerData.inGameSave.isInGame) << "and used it up";
}

TEST_F(Hub, ConfirmingStartsAFreshRunEvenWhenAnOldSnapshotWasLeftBehind) {
  Open();
  // A path that skipped the play flow's question left a snapshot behind.
  record().inGameSave.isInGame = true;
  record().inGameSave.activeCharacter = "2_Slugger";
  hub->CancelToContinue();
  // Set again after CancelToContinue, so that the flag is up when the confirm button is pressed,
  // whatever that call did to it. The run must start afresh all the same, with the snapshot
  // emptied on disk.
  record().inGameSave.isInGame = true;
  At("Canvas/PanelCharacter/Details/BtnConfirm")->GetComponent<Button>()->Press();
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "Main");
  PlayerData saved = OnDisk();
  EXPECT_EQ(saved.selectedCharacter, "1_Rookies");
  EXPECT_FALSE(saved.inGameSave.isInGame);
  EXPECT_EQ(saved.inGameSave.activeCharacter, "");
}

TEST_F(Hub, AStoredCharacterWithoutAnAssetLeavesThePanelAsItIs) {
  Saved([](PlayerData& r) { r.selectedCharacter = "9_Ghost"; });
  Open();
  EXPECT_TRUE(Log::Contains("No character asset at Characters/9_Ghost"));
  // With no asset there is no current character, and ConfirmCoblos below must cope with that by
  // staying in the hub.
  EXPECT_EQ(chars->current, nullptr);
  EXPECT_EQ(chars->content->children().size(), 7u) << "the tiles are there to choose from";
  for (Object* model : chars->characterGroup->children()) EXPECT_FALSE(model->activeSelf()) << model->name;
  chars->ConfirmCoblos();
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "NewHome");

  // Choosing a tile is enough to recover: current is set, the confirm goes through, and the
  // missing name in the record is replaced by the chosen one.
  Tile("1_Rookies")->GetComponent<Button>()->Press();
  chars->ConfirmCoblos();
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "Main");
  EXPECT_EQ(OnDisk().selectedCharacter, "1_Rookies");
}

TEST_F(Hub, ACharacterWithNoBonusShowsNoBonusLinesAndExistingEntriesKeepTheirState) {
  Saved([](PlayerData& r) {
    // One entry is already there; the total of 7 below shows that opening adds the missing
    // characters without adding this one twice.
    r.myCharacters.push_back({"3_Medic", true});
    r.selectedCharacter = "3_Medic";
  });
  Open();
  EXPECT_EQ(record().myCharacters.size(), 7u);
  EXPECT_TRUE(DATA::d->FindMyCharacter("3_Medic")->isUnlock) << "kept as it was";
  EXPECT_EQ(chars->current->name(), "3_Medic");

  auto plain = std::make_shared<CharacterSO>();
  plain->path = "Characters/1_Rookies";  // an unlocked identity with every bonus at 0
  // The path has to name an unlocked character, since a locked one would show the line for its
  // achievement and the list would not be empty.
  chars->SetInfo(*plain);
  EXPECT_TRUE(BonusLines().empty());
}

}  // namespace
