// The notice panel and the currency bar, built from the game's own templates.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/engine_singleton.h"
#include "temp_folder.h"
#include "platform/tween/register.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/register.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Drives the notice popup and the currency bar in a headless engine, sending clicks and keys
// through the input queue and reading back objects, texts and balances. The base fixture registers
// the types, empties the data folder, then creates the store and a canvas; the derived fixtures
// instantiate their template under that canvas and run one frame before the test starts. Time
// moves only when frames are run, at 1/60 s each, so a frame count in a test stands for a
// duration. The last test runs two engines side by side to check that the static manager pointers
// follow the engine in use.
class ProgressUiTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> engine;
  Object* canvas = nullptr;
  void SetUp() override {
    RegisterUiTypes();
    RegisterTweenTypes();
    holdout::RegisterProgressTypes();
    EngineConfig c;
    c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
    c.dataFolder = testfs::Path("progress-ui");
    // A record left by an earlier run would give the store a starting balance, and the reward
    // table below counts up from zero.
    fs::remove_all(c.dataFolder);
    engine = std::make_unique<Engine>(c);
    // The store is created before a derived fixture instantiates its panel, so DATA::d is already
    // set when the panel runs its first frame.
    engine->CreateObject("DATA")->AddComponent<DATA>();
    canvas = engine->CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  void Frames(int n) { engine->RunFrames(n, 1 / 60.f); }
  // Press and release are queued at the same point and handled by a single frame, so the button's
  // handlers have run when this returns. The point is taken before that frame, from where the
  // object stands now.
  void Click(Object* o) {
    Vec2 at = o->GetComponent<RectTransform>()->ScreenCenter();
    engine->input().Queue({InputEvent::PointerDown, {}, at});
    engine->input().Queue({InputEvent::PointerUp, {}, at});
    Frames(1);
  }
};

class NoticeTest : public ProgressUiTest {
 protected:
  Notice* notice = nullptr;
  CanvasGroup* group = nullptr;
  void SetUp() override {
    ProgressUiTest::SetUp();
    Object* panel = engine->Instantiate("UI/Notice", canvas);
    // A fatal failure here makes gtest skip the test body, which would otherwise use null
    // pointers.
    ASSERT_NE(panel, nullptr);
    notice = panel->GetComponent<Notice>();
    group = panel->GetComponent<CanvasGroup>();
    Frames(1);
  }
  // The path starts below the canvas and must lead to an object with a Text, since neither lookup
  // is checked.
  std::string TextAt(const char* path) { return canvas->Find(path)->GetComponent<Text>()->text; }
};

TEST_F(NoticeTest, AMessageFadesInAndOkClosesIt) {
  EXPECT_EQ(Notice::notice, notice);
  notice->NotifUp("Notice!", "Your coins is not enough!");
  // Sent with no frame in between, so the second message arrives while the first is still waiting
  // to fade in.
  notice->NotifUp("Notice!", "Your keys is not enough!");
  // Twelve frames are 0.2 s, by which time the fade must have reached its end value exactly.
  Frames(12);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(group->blocksRaycasts);
  EXPECT_TRUE(canvas->Find("Notice/popup")->activeSelf());
  EXPECT_FALSE(canvas->Find("Notice/popupConfirm")->activeSelf());
  EXPECT_EQ(TextAt("Notice/popup/Text_Info"), "Your keys is not enough!") << "the second message shows";
  auto* ok = canvas->Find("Notice/popup/Button_Ok")->GetComponent<Button>();
  EXPECT_EQ(ok->onClick.listenerCount(), 1u) << "handlers are replaced, not added up";

  Click(&ok->object());
  // The panel stops catching clicks in the frame of the click itself; only its alpha takes the
  // following frames to reach zero.
  EXPECT_FALSE(group->blocksRaycasts);
  Frames(12);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(ok->onClick.listenerCount(), 0u);
}

TEST_F(NoticeTest, FadesFollowTheirClocksAtTimeScaleZero) {
  engine->time().timeScale = 0;
  notice->NotifUp("Notice!", "Paused");
  // Thirty frames are 0.5 s of real time, well over the 0.2 s that is enough at normal speed, so
  // an alpha still at zero shows that the fade counts scaled time.
  Frames(30);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "the message waits for game time";
  engine->time().timeScale = 1;
  Frames(12);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  // Stopped again before hiding, so only unscaled time can bring the alpha back to zero.
  engine->time().timeScale = 0;
  notice->HideNotif();
  Frames(12);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f) << "hiding runs on real time";
}

TEST_F(NoticeTest, ConfirmationRunsTheCallersActionAfterHiding) {
  std::vector<std::string> calls;
  notice->NotifUpConfirmRefund("Notice!", "Continue unfinished battle?", [&] { calls.push_back("ok"); },
                               [&] { calls.push_back("cancel"); }, "Yes");
  // One frame is enough here, unlike the twelve for a plain message, because a question appears
  // without a fade.
  Frames(1);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "shown at once";
  EXPECT_EQ(TextAt("Notice/popupConfirm/Button_Ok/GroupCash/Label"), "Yes");
  EXPECT_FALSE(canvas->Find("Notice/popup")->activeSelf());
  Click(canvas->Find("Notice/popupConfirm/Button_Ok"));
  EXPECT_EQ(calls, std::vector<std::string>{"ok"});
  EXPECT_FALSE(group->blocksRaycasts);

  // Asked on the same panel with new callbacks: had the first question's handlers stayed on the
  // buttons, the cancel click below would add "cancel" as well as "cancel2".
  notice->NotifUpConfirmRefund("Notice!", "Again?", [&] { calls.push_back("ok2"); },
                               [&] { calls.push_back("cancel2"); }, "Sure");
  Frames(1);
  Click(canvas->Find("Notice/popupConfirm/Button_Cancel"));
  EXPECT_EQ(calls, (std::vector<std::string>{"ok", "cancel2"})) << "only the last caller's callbacks run";
}

TEST_F(NoticeTest, EscapeClosesTheNoticeAsItsOwnButtonWould) {
  // Key down and key up go into the same frame, so one call is one complete key press.
  auto escape = [&] {
    engine->input().Queue({InputEvent::KeyDown, "Escape"});
    engine->input().Queue({InputEvent::KeyUp, "Escape"});
    Frames(1);
  };
  escape();
  EXPECT_FALSE(group->blocksRaycasts) << "nothing to close";
  notice->NotifUp("Notice!", "Your coins is not enough!");
  Frames(12);
  escape();
  EXPECT_FALSE(group->blocksRaycasts);
  // Ownership is still reported after the frame that closed the notice, so other code reading the
  // same key press can tell that it has been used. Twelve frames later it is gone.
  EXPECT_TRUE(notice->OwnsEscape()) << "this frame's Escape was the notice's";
  Frames(12);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(notice->OwnsEscape());

  // A question is closed unanswered: neither its "yes" nor its "no" runs.
  std::vector<std::string> calls;
  notice->NotifUpConfirmRefund("Notice!", "Continue?", [&] { calls.push_back("ok"); },
                               [&] { calls.push_back("cancel"); }, "Yes");
  Frames(1);
  escape();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_TRUE(notice->OwnsEscape());
  // A second press on the closed panel would reveal callbacks left behind by the unanswered
  // question.
  escape();
  EXPECT_TRUE(calls.empty()) << "a closed notice is not answered later";
}

TEST_F(NoticeTest, SetActivePopupIgnoresUnknownNames) {
  notice->SetActivePopup("popupConfirm");
  // An unknown name leaves the earlier choice in place; it neither hides the active popup nor
  // falls back to the plain one.
  notice->SetActivePopup("whatever");
  EXPECT_TRUE(canvas->Find("Notice/popupConfirm")->activeSelf());
  EXPECT_FALSE(canvas->Find("Notice/popup")->activeSelf());
}

TEST(CurrencyFormat, ShortFormsOfLargeNumbers) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0, "0"},           {950, "950"},         {999.95, "1000"},    {1000, "1k"},
               {1500, "1.5k"},     {2340000, "2.3M"},    {2000000, "2M"},     {12.34, "12.3"},
               {1e18, "1E"},       {999e18, "999E"},     {1.5e21, "1.50e+021"}};
  for (auto& c : cases) EXPECT_EQ(CurrencyUI::CurrencyToString(c.v), c.text) << c.v;
}

// Index 12 still has a name, while 13 and -1, just outside on either side, share one fallback
// text.
TEST(CurrencyFormat, DifficultyNames) {
  struct Case {
    int d;
    const char* name;
  } cases[] = {{0, "Normal"}, {3, "Very Hard"}, {4, "Hell I"}, {9, "Inferno III"}, {12, "Heaven III"},
               {13, "Unknowns"}, {-1, "Unknowns"}};
  for (auto& c : cases) EXPECT_EQ(CurrencyUI::DifficultyName(c.d), c.name) << c.d;
}

class CurrencyBarTest : public ProgressUiTest {
 protected:
  CurrencyUI* bar = nullptr;
  void SetUp() override {
    ProgressUiTest::SetUp();
    // The icon set comes before the bar, which takes its sprites from IconManager::Instance.
    engine->Instantiate("Services/Icons");
    bar = engine->Instantiate("UI/CurrencyBar", canvas)->GetComponent<CurrencyUI>();
    Frames(1);
  }
  std::string Value(const char* counter) {
    return canvas->Find(std::string("CurrencyBar/") + counter + "/Value")->GetComponent<Text>()->text;
  }
};

TEST_F(CurrencyBarTest, RewardsChangeTheBalanceSaveAndFlyToTheirIcon) {
  EXPECT_EQ(CurrencyUI::currencyUI, bar);
  EXPECT_EQ(bar->darkness->sprite, Kavrel::IconManager::Instance->darkness) << "icons come from the icon set";
  EXPECT_EQ(bar->goldSoul->sprite, Kavrel::IconManager::Instance->coin);
  // The coin, keys and heart columns are running totals, so the rows depend on their order.
  // "darkness" pays into the coin balance: 7 from the first row plus 5 makes 12. The unknown id in
  // the last row keeps the target and rate that the heart row set.
  struct Case {
    const char* id;
    int value;
    int coin, keys, heart;
    const char* target;
    float rate;
  } cases[] = {{"coin", 7, 7, 0, 0, "GoldSoul", 1},
               {"darkness", 5, 12, 0, 0, "Darkness/Icon", 5},
               {"keys", 2, 12, 2, 0, "Keys/Icon", 1},
               {"heart", 1, 12, 2, 1, "Heart/Icon", 1},
               {"gems", 99, 12, 2, 1, "Heart/Icon", 1}};  // unknown: nothing changes but it saves and plays
  fs::path file = engine->dataFolder() / "PlayerData.json";
  for (auto& c : cases) {
    // Removed before each reward, so the file found afterwards must come from this call and not
    // from an earlier row.
    fs::remove(file);
    bar->InitRewardCurrrency(c.id, c.value);
    const Currency& cur = DATA::d->playerData.currency;
    EXPECT_EQ(cur.coin, c.coin) << c.id;
    EXPECT_EQ(cur.keys, c.keys) << c.id;
    EXPECT_EQ(cur.heart, c.heart) << c.id;
    EXPECT_TRUE(fs::exists(file)) << c.id << " saves";
    EXPECT_EQ(bar->sss->target.get(), canvas->Find(std::string("CurrencyBar/") + c.target)) << c.id;
    EXPECT_FLOAT_EQ(bar->sss->emissionRate, c.rate) << c.id;
    EXPECT_TRUE(bar->sss->isPlaying());
  }
  // No frame has run since the rewards, so the call itself must have refreshed these labels. The
  // Darkness counter shows the coin balance.
  EXPECT_EQ(Value("Darkness"), "12");
  EXPECT_EQ(Value("Keys"), "2");
  EXPECT_EQ(Value("Heart"), "1");
}

TEST_F(CurrencyBarTest, TheBadgeShowsTheDifficulty) {
  // The badge takes its text from the store's difficulty when it is switched on, so the value is
  // set first.
  DATA::d->playerData.difficulty = 5;
  bar->SetDiffStatus(true);
  EXPECT_TRUE(bar->diffStatus->activeSelf());
  EXPECT_EQ(bar->diffStatus->Find("txt")->GetComponent<Text>()->text, "Hell II");
  bar->SetDiffStatus(false);
  EXPECT_FALSE(bar->diffStatus->activeSelf());
}

}  // namespace

// What the game's published managers read as inside one engine's frame.
struct ManagerObserver : Component {
  static constexpr const char* kTypeName = "Test.ManagerObserver";
  DATA* store = nullptr;
  Notice* shownNotice = nullptr;
  // Copies the static pointers while this component's own engine is running its frame. The fields
  // keep the last values seen, so the test can compare them after the frames.
  void EveryFrame() override {
    store = DATA::d;
    shownNotice = Notice::notice;
  }
};

// The static pointers must give each engine its own managers: inside a frame, those of the engine
// running it; outside, those of the newest living engine.
TEST_F(NoticeTest, TwoEnginesInOneProcessKeepTheirOwnStoreAndNotice) {
  DATA* storeA = DATA::d;
  ASSERT_NE(storeA, nullptr);
  ASSERT_EQ(Notice::notice, notice);
  Engine& a = *engine;
  auto* seenInA = a.CreateObject("Observer")->AddComponent<ManagerObserver>();

  EngineConfig c = a.config();
  // The copied configuration keeps the same content, but the second store needs its own folder or
  // both would share one record file.
  c.dataFolder = a.dataFolder().string() + "-second";
  fs::remove_all(c.dataFolder);
  {
    // Lives only to the end of this block, so the checks after it run with the second engine
    // already destroyed.
    Engine b(c);
    EXPECT_EQ(DATA::d, nullptr) << "the newer engine has no store yet";
    EXPECT_EQ(Notice::notice, nullptr);
    DATA* storeB = b.CreateObject("Store")->AddComponent<DATA>();
    EXPECT_EQ(DATA::d, storeB) << "a second engine's store is not removed as a copy of the first";
    auto* seenInB = b.CreateObject("Observer")->AddComponent<ManagerObserver>();
    b.RunFrames(2, 1 / 60.f);
    // The older engine runs last although the newer one was created after it, so its observer
    // would see the wrong store if the pointers simply followed the newest engine.
    a.RunFrames(2, 1 / 60.f);
    EXPECT_EQ(seenInB->store, storeB);
    EXPECT_EQ(seenInB->shownNotice, nullptr);
    EXPECT_EQ(seenInA->store, storeA);
    EXPECT_EQ(seenInA->shownNotice, notice);
    // In() names the engine explicitly, so the answer does not depend on which one is current.
    EXPECT_EQ(EngineSingleton<DATA>::In(a), storeA);
    EXPECT_EQ(EngineSingleton<DATA>::In(b), storeB);
  }
  EXPECT_EQ(DATA::d, storeA) << "the first engine's store outlives the second engine";
  EXPECT_EQ(Notice::notice, notice);
  fs::remove_all(c.dataFolder);
}
