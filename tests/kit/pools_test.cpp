// The kit's pools, tween recipes, grid and loading animation.
#include <cmath>

#include "kit/booting.h"
#include "kit/helpers.h"
#include "kit/pickables.h"
#include "kit/pools.h"
#include "kit_fixture.h"

using namespace kittest;
using namespace platform;
using namespace Pellacore::Tamblewick;
using Pickables::Pickable;

namespace {

class PoolTest : public KitTest {
 protected:
  // Opens the yard just when a test has no engine yet, so a test that loaded its own scene first
  // keeps that scene and gets the pool from the same engine's assets.
  std::shared_ptr<Pools::PickablePool> Coins() {
    if (!engine) Open("Outpost");
    return engine->assets().Load<Pools::PickablePool>("Kit/Pools/Coin");
  }
  // Live coin copies of the scene (the template's prototype is not live).
  size_t LiveCoins() {
    size_t n = 0;
    // Idle and active copies both count, as activeSelf is not asked. The definition is compared
    // because other kinds of pickable can share the scene, and a destroyed object is left out even
    // while the list still holds it.
    for (auto& o : engine->objects())
      if (Pickable* p = o->GetComponent<Pickable>();
          !o->destroyed() && p && p->Definition() == Coins()->PickableDefinition())
        ++n;
    return n;
  }
};

// The limit is passed by one before returns are destroyed: with MaxSize 2, five returned coins end
// as three idle and two destroyed, and no other live copy remains.
TEST_F(PoolTest, ReturnsBeyondMaxSizeAreDestroyedSoTheQueueHoldsOneMore) {
  MakeEngine().LoadSceneNow("OutpostBoot");  // no coin spring
  auto pool = Coins();
  pool->MaxSize = 2;
  std::vector<Pickable*> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(pool->TakeFromPool());
  for (Pickable* p : taken) pool->PutBackToPool(p);
  engine->Frame(testkit::kFrame);
  EXPECT_EQ(pool->idleCount(), 3u);
  EXPECT_EQ(LiveCoins(), 3u);
}

TEST_F(PoolTest, TakesReuseTheOldestIdleObjectFirstAndIgnoreADoubleReturn) {
  MakeEngine().LoadSceneNow("OutpostBoot");
  auto pool = Coins();
  Pickable* a = pool->TakeFromPool();
  Pickable* b = pool->TakeFromPool();
  ASSERT_NE(a, b) << "an empty pool makes a new copy each time";
  EXPECT_TRUE(a->object().activeSelf());
  pool->PutBackToPool(a);
  pool->PutBackToPool(b);
  pool->PutBackToPool(a);  // again: ignored
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_EQ(pool->idleCount(), 2u);
  EXPECT_EQ(pool->TakeFromPool(), a) << "first in, first out";
  EXPECT_TRUE(a->object().activeSelf());
  EXPECT_EQ(pool->TakeFromPool(), b);
  // Both idle copies are out again here, so this take has to make a new one. Had the double return
  // queued a second entry for a, it would come out now, while a is already in use.
  EXPECT_NE(pool->TakeFromPool(), a) << "handed out once only";
}

TEST_F(PoolTest, AnIdleObjectFreedByAnyoneElseIsSkipped) {
  MakeEngine().LoadSceneNow("OutpostBoot");
  auto pool = Coins();
  Pickable* a = pool->TakeFromPool();
  Pickable* b = pool->TakeFromPool();
  pool->PutBackToPool(a);
  pool->PutBackToPool(b);
  // The pool is not told of this: its queue still has a at the head, and the take below must step
  // over that dead entry to reach b.
  engine->Destroy(&a->object());
  engine->Frame(testkit::kFrame);
  EXPECT_EQ(pool->TakeFromPool(), b);
}

TEST_F(PoolTest, AfterASceneChangeTheFirstTakeMakesAFreshCopy) {
  MakeEngine().LoadSceneNow("OutpostBoot");
  auto pool = Coins();
  Pickable* a = pool->TakeFromPool();
  pool->PutBackToPool(a);
  // The raw pointer dangles once the scene goes, so a handle is what can still be asked whether
  // the object lives.
  Handle<Pickable> old(a);
  engine->LoadScene("Outpost");
  engine->Frame(testkit::kFrame);
  ASSERT_EQ(engine->activeSceneName(), "Outpost");
  EXPECT_FALSE(old) << "gone with its scene";
  EXPECT_EQ(pool->idleCount(), 0u);
  Pickable* fresh = pool->TakeFromPool();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->object().live());
  EXPECT_NE(engine->FindObjectOfType<Pools::PoolInformer>(), nullptr) << "a new watcher in the new scene";
}

TEST_F(PoolTest, TheYardsSpringThrowsCoinsThatShrinkBackIntoThePool) {
  Open("Outpost");
  RunFor(5);
  auto pool = Coins();
  // About one throw in flight at a time: the copies are reused, not made anew.
  EXPECT_LE(LiveCoins(), 4u);
  EXPECT_GE(LiveCoins(), 1u);
  // This covers the inactive pickables of the whole engine, not just coins. A copy that kept its
  // shrunken scale would come out of the pool too small at its next throw.
  for (auto& o : engine->objects())
    if (Pickable* p = o->GetComponent<Pickable>(); p && !o->activeSelf()) {
      EXPECT_EQ(o->localScale(), p->_defaultLocalScale) << "its scale is given back when it returns";
    }
}

// ---- Tween recipes ----

TEST_F(KitTest, ShrinkingToTheSmallestScaleAndBackIntoThePool) {
  Open("OutpostBoot");
  auto pool = engine->assets().Load<Pools::PickablePool>("Kit/Pools/Coin");
  Pickable* p = pool->TakeFromPool();
  Helpers::TweenHelper::JumpToDisappearIntoPool(*p, Vec3(4, 0, 0), 1, 1, 0.5f);
  // The jump takes 0.5 s and the shrink follows it, so at this moment the coin has landed near x =
  // 4 and is still active. The next 0.25 s covers the shrink and the return.
  RunFor(0.5);
  EXPECT_NEAR(p->object().position().x, 4, 0.1f);
  EXPECT_TRUE(p->object().activeSelf());
  RunFor(0.25);
  EXPECT_FALSE(p->object().activeSelf()) << "released once the shrink ends";
  EXPECT_EQ(pool->idleCount(), 1u);
  EXPECT_EQ(p->object().localScale(), p->_defaultLocalScale);
}

TEST_F(KitTest, SpendResourceCountsToItsTargetOverItsTime) {
  MakeEngine();
  struct Case {
    int required, collected, mine;
    int target;
    float seconds;
  };
  // The target is what was collected plus what the player has, capped at the requirement: 40 + 30
  // = 70, but 40 + 80 = 120 stops at 100. The time is the target's share of the requirement times
  // 2 s, so 70 of 100 takes 1.4 s.
  for (Case c : {Case{100, 40, 30, 70, 1.4f}, Case{100, 40, 80, 100, 2.0f}}) {
    Tween t;
    std::vector<int> seen;
    Helpers::TweenHelper::SpendResource(c.required, c.collected, c.mine, t, 2, Ease::Linear,
                                        [&](int v) { seen.push_back(v); });
    EXPECT_NEAR(t.Duration(), c.seconds, 1e-4f);
    testkit::RunFor(*engine, c.seconds + 0.05);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.target);
    // Strictly rising values mean the callback is skipped on steps where the whole number has not
    // changed.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]) << "each number once";
  }
}

TEST(GetPoint, FillsARowColumnByColumnThenRowsThenLayers) {
  Helpers::RowColumnHeight g;
  g.RowCount = 2;
  g.ColumnCount = 3;
  g.HeightCount = 4;
  g.RowColumnOffset = 1;
  g.HeightOffset = 0.5f;
  struct Case {
    int index;
    Vec3 point;
  };
  // Columns run along x and rows along z, both centred on the origin, while layers rise from y =
  // 0. Index 13 is column 13 % 3 = 1, row 13 / 3 % 2 = 0 and layer 13 / 6 = 2, which gives x = 0,
  // z = -0.5 and y = 2 * 0.5 = 1.
  for (Case c : {Case{0, {-1, 0, -0.5f}}, Case{1, {0, 0, -0.5f}}, Case{2, {1, 0, -0.5f}}, Case{3, {-1, 0, 0.5f}},
                 Case{5, {1, 0, 0.5f}}, Case{6, {-1, 0.5f, -0.5f}}, Case{13, {0, 1, -0.5f}}}) {
    Vec3 p = Helpers::TamblewickHelper::GetPoint(c.index, g);
    EXPECT_NEAR(p.x, c.point.x, 1e-6f) << c.index;
    EXPECT_NEAR(p.y, c.point.y, 1e-6f) << c.index;
    EXPECT_NEAR(p.z, c.point.z, 1e-6f) << c.index;
  }
  EXPECT_EQ(g.GetCapacity(), 24);
}

// ---- The loading animation ----

TEST_F(KitTest, TheLoadingBounceKeepsItsKeyTimesUnderTheSequencesEase) {
  Open("OutpostBoot");
  // The screen stays up: the boot would replace it after two seconds.
  engine->Find("Booter")->GetComponent<Booting::GameBooter>()->SetEnabled(false);
  Object* icon = engine->Find("Canvas/Icon");
  engine->Frame(0);  // lays the screen out; the first step only squashes
  const float restY = icon->localPosition().y;
  // The whole loop is eased in-cubic over 2.4 s: timeline point s is reached at 2.4 * cbrt(s / 2.4).
  auto at = [](double s) { return 2.4 * std::cbrt(s / 2.4); };
  struct Key {
    double timeline;
    Vec3 scale;
    float rise;
  };
  double now = 0;
  // Timeline point 1.2 is reached after about 1.90 s and 1.8 after about 2.18 s. The last key
  // stops a hair before 2.4, because at 2.4 itself the loop could already have wrapped to its
  // start.
  for (Key k : {Key{1.2, {1.3f, 0.8f, 1}, 0}, Key{1.8, {0.7f, 2, 1}, 150}, Key{2.4 - 1e-6, {1, 1, 1}, 0}}) {
    // Steps are this fine because the cubic ease runs three times as fast as the clock at its end:
    // 1/600 s there moves the timeline by 0.005 s.
    testkit::RunFor(*engine, at(k.timeline) - now, 1.0f / 600);
    now = at(k.timeline);
    EXPECT_NEAR(icon->localScale().x, k.scale.x, 0.03f) << k.timeline;
    EXPECT_NEAR(icon->localScale().y, k.scale.y, 0.03f) << k.timeline;
    EXPECT_NEAR(icon->localPosition().y - restY, k.rise, 2.0f) << k.timeline;
  }
  // The next loop starts again from the rest pose and squashes once more.
  testkit::RunFor(*engine, at(0.9) + 2.4 - now, 1.0f / 600);
  // Point 0.9 lies before the full squash at 1.2, so the height is on its way from 1 to 0.8 and
  // the icon has not yet left the ground.
  EXPECT_LT(icon->localScale().y, 0.95f);
  EXPECT_NEAR(icon->localPosition().y, restY, 2.0f);
}

}  // namespace
