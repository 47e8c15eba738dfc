// The run's weapon slots: durability bonus, wear, breaking, the default weapon, the buttons.
#include "fixture.h"

namespace attack_test {
namespace {

TEST_F(AttackTest, PickedUpWeaponsGetTheDurabilityBonusRoundedHalfToEven) {
  MakePlayer();
  sheet->durability = 0.25f;
  // The three amounts tell the rounding apart: 7.5 goes up to the even 8, while 12.5 and 62.5 go
  // down to 12 and 62. Rounding halves up would give 13 and 63.
  EXPECT_EQ(guns->Bonus(30), 8) << "round(7.5)";
  EXPECT_EQ(guns->Bonus(50), 12) << "round(12.5)";
  EXPECT_EQ(guns->Bonus(250), 62) << "round(62.5)";
  ASSERT_EQ(guns->weaponPlayers.size(), 1u);
  guns->TambahSenjata(Weapon("AK47"));
  ASSERT_EQ(guns->weaponPlayers.size(), 2u);
  // A reference into the vector, good only while no slot is added or removed; the checks after the
  // refresh index the vector again.
  const WeaponPlayer& ak = guns->weaponPlayers[1];
  EXPECT_EQ(ak.idName, "AK47");
  // 250 of its own plus a bonus of 62. The fields ending in Asli keep the plain 250, which later
  // refreshes start from.
  EXPECT_EQ(ak.ammoDurability, 312);
  EXPECT_EQ(ak.currentAmmo, 312);
  EXPECT_EQ(ak.ammoDurabilityAsli, 250);
  EXPECT_EQ(ak.currentAmmoAsli, 250);
  EXPECT_EQ(guns->currentIndex(), 0) << "a pickup is not equipped";
  EXPECT_EQ(guns->weaponUsed, 2);
  Frames(1);
  EXPECT_EQ(Buttons(), 2);
  Object* bar = slotRow->children()[1]->Find("Active/Slider");
  ASSERT_TRUE(bar);
  EXPECT_FLOAT_EQ(bar->GetComponent<Slider>()->value(), 312);
  // A new bonus re-bases every maximum from the asset's value; it never stacks.
  sheet->durability = 0.5f;
  guns->RefreshAllWeapon();
  // Called twice on purpose: 250 + 125 = 375 must come out both times, where adding to the
  // previous maximum would reach 500. The ammunition left stays at 312, so a refresh raises the
  // ceiling without refilling.
  guns->RefreshAllWeapon();
  EXPECT_EQ(guns->weaponPlayers[1].ammoDurability, 375);
  EXPECT_EQ(guns->weaponPlayers[1].currentAmmo, 312);
}

TEST_F(AttackTest, ANewRunStartsWithTheCharactersWeaponWithNoBonus) {
  MakePlayer();
  EXPECT_EQ(guns->weaponPlayers[0].idName, "Pistol") << "a new player is the Rookie";
  EXPECT_EQ(player->Find("Model")->GetComponent<ModelRenderer>()->model,
            engine->assets().Load<Model>("Models/Characters/1_Rookies"))
      << "and wears the Rookie's body";
  // Set before the new run so that a bonus applied by mistake would show: the Sniper's 40 would
  // become 50.
  sheet->durability = 0.25f;
  store->playerData.selectedCharacter = "6_Marksman";
  // True starts a new run from the selected character and replaces the slots; the fixture's Slots
  // passes false to keep the slots it has just filled in.
  guns->StartGunManager(true);
  ASSERT_EQ(guns->weaponPlayers.size(), 1u);
  EXPECT_EQ(guns->weaponPlayers[0].idName, "Sniper");
  EXPECT_EQ(guns->weaponPlayers[0].ammoDurability, 40);
  EXPECT_EQ(guns->weaponPlayers[0].currentAmmo, 40);
  EXPECT_EQ(sheet->weapon, Weapon("Sniper"));
  EXPECT_EQ(guns->weaponUsed, 1);
  // A character whose asset is gone leaves the run with the sheet's weapon, not with nothing.
  store->playerData.selectedCharacter = "NoSuchCharacter";
  // The sheet still holds the Sniper from the start above, so the fallback gives the Sniper again
  // and not the manager's default Pistol.
  guns->StartGunManager(true);
  ASSERT_EQ(guns->weaponPlayers.size(), 1u);
  EXPECT_EQ(guns->weaponPlayers[0].idName, "Sniper");
}

TEST_F(AttackTest, TheSniperBreaksOnItsFortiethShotAndTheNextSlotTakesOver) {
  MakePlayer();
  auto* notice = engine->CreateObject("Notice")->AddComponent<BrokenNotice>();
  Slots({Slot("Sniper", 40), Slot("AK47", 250)});
  sheet->attackSpeed = 0.9f;  // a shot every 0.18 s
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 9});
  // Thirty-nine shots at 0.18 s take about 7 s, well inside the limit of 12.
  ASSERT_TRUE(Until([&] { return guns->weaponPlayers[0].currentAmmo == 1; }, 12));
  EXPECT_EQ(guns->weaponPlayers.size(), 2u) << "39 shots leave it one";
  EXPECT_EQ(sheet->weapon, Weapon("Sniper"));
  ASSERT_TRUE(Until([&] { return guns->weaponPlayers.size() == 1; }, 2));
  ASSERT_TRUE(Until([&] { return zombie->hits.size() >= 41; }, 2));
  // Index 39 is the fortieth hit. It keeps the Sniper's damage although that shot removed the slot
  // and changed the equipped weapon, so the switch must not alter a shot already fired.
  EXPECT_EQ(zombie->hits[39].damage, 60) << "the shot that broke the Sniper is a Sniper shot";
  EXPECT_EQ(zombie->hits[40].damage, 14) << "then the AK47 fires";
  EXPECT_EQ(guns->weaponPlayers[0].idName, "AK47");
  EXPECT_EQ(sheet->weapon, Weapon("AK47"));
  EXPECT_EQ(notice->shown, std::vector<std::string>{"Sniper"});
  Frames(1);
  EXPECT_EQ(Buttons(), 1);
}

TEST_F(AttackTest, TheLastSlotBreakingEquipsTheDefaultWeaponWhichNeverWears) {
  MakePlayer();
  // One round left of 300, so the first shot empties the only slot.
  Slots({Slot("Uzi", 1, 300)});
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 5});
  ASSERT_TRUE(Until([&] { return guns->weaponPlayers.empty(); }, 2));
  EXPECT_EQ(sheet->weapon, Weapon("Pistol"));
  // An index of −1 stands for the default weapon, which is held outside weaponPlayers; code that
  // indexes the slots has to allow for it.
  EXPECT_EQ(guns->currentIndex(), -1);
  Frames(1);
  EXPECT_EQ(Buttons(), 0);
  Seconds(2);
  EXPECT_GT(zombie->hits.size(), 1u) << "the default weapon keeps firing";
  EXPECT_TRUE(guns->weaponPlayers.empty());
  EXPECT_EQ(guns->defaultWeaponPlayer.currentAmmo, 1000);
}

TEST_F(AttackTest, TheNeverWearRuleReadsTheAssetsDurabilityNotTheRaisedMaximum) {
  MakePlayer();
  // The raised maximum of 1240 is above 1000 while the asset's own 999 is below it, so a rule that
  // read the maximum would wrongly stop the wear here.
  Slots({Slot("AK47", 1240, 1240, 999)});
  attack->DecreaseDurability();
  EXPECT_EQ(guns->weaponPlayers[0].currentAmmo, 1239) << "999 of its own wears, whatever the bonus made of it";
  Slots({Slot("Pistol", 1000, 1000, 1000)});
  attack->DecreaseDurability();
  EXPECT_EQ(guns->weaponPlayers[0].currentAmmo, 1000);
}

TEST_F(AttackTest, ResumingWithNoSlotHoldsTheDefaultWeapon) {
  MakePlayer();
  Slots({});
  EXPECT_EQ(sheet->weapon, Weapon("Pistol"));
  EXPECT_EQ(guns->currentIndex(), -1);
  // Compares addresses: currentWeapon must return the default entry itself and not a copy, or
  // changes made through it would be lost.
  EXPECT_EQ(&guns->currentWeapon(), &guns->defaultWeaponPlayer);
  attack->DecreaseDurability();  // nothing to wear
  EXPECT_EQ(guns->defaultWeaponPlayer.currentAmmo, 1000);
}

TEST_F(AttackTest, DroppingTheEquippedSlotEquipsSlotZero) {
  MakePlayer();
  Slots({Slot("AK47", 250), Slot("Uzi", 300), Slot("Rifle", 120)});
  // A frame passes before the buttons are indexed, so that a button's place in the row matches its
  // slot.
  Frames(1);
  guns->Click(1, slotRow->children()[1]);
  EXPECT_EQ(sheet->weapon, Weapon("Uzi"));
  // The equipped Uzi goes, leaving the AK47 and the Rifle. Index 1 would still be valid and mean
  // the Rifle, yet the choice falls back to slot 0.
  guns->DiscardSlot(1);
  EXPECT_EQ(guns->currentIndex(), 0);
  EXPECT_EQ(sheet->weapon, Weapon("AK47"));
  Frames(1);
  EXPECT_EQ(Buttons(), 2);
  ASSERT_TRUE(guns->currentTransform);
  attack->DecreaseDurability();  // refreshes the live button, not a removed one
  EXPECT_EQ(guns->weaponPlayers[0].currentAmmo, 249);
  // Dropping one before the equipped slot keeps the same weapon equipped.
  guns->Click(1, slotRow->children()[1]);
  // The Rifle is equipped at index 1; with slot 0 gone it moves to 0, and the index has to follow
  // it down.
  guns->DiscardSlot(0);
  EXPECT_EQ(guns->currentIndex(), 0);
  EXPECT_EQ(sheet->weapon, Weapon("Rifle"));
}

TEST_F(AttackTest, ClickingASlotButtonEquipsItAndGrowsIt) {
  MakePlayer();
  Slots({Slot("AK47", 250), Slot("Shotgun", 80)});
  Frames(1);
  ASSERT_EQ(Buttons(), 2);
  Object* second = slotRow->children()[1];
  // Goes through the button's own press, so it also checks that the button is wired to its slot,
  // which a direct call to Click would not.
  second->GetComponent<Button>()->Press();
  EXPECT_EQ(sheet->weapon, Weapon("Shotgun"));
  EXPECT_EQ(guns->currentTransform.get(), second);
  // The button grows over several frames, so its scale is read only after the change has had time
  // to finish.
  Seconds(0.3);
  EXPECT_NEAR(second->localScale().x, 1.2f, 1e-3f);
  EXPECT_NEAR(slotRow->children()[0]->localScale().x, 1.0f, 1e-3f);
  EXPECT_EQ(second->GetComponent<Image>()->sprite, engine->assets().Load<Sprite>("Sprites/SlotActive"));
}

TEST_F(AttackTest, TheTalentRangeIsAddedOnEveryWeaponChange) {
  MakePlayer();
  sheet->tambahanRange = 3;
  auto* hands = WeaponSystem::instance.get();
  ASSERT_TRUE(hands);
  hands->ChangeWeapon(Weapon("Rifle"));
  // Changing to the same weapon again must leave the range at 15; adding the 3 to an already
  // raised value would give 18. The result is read from the asset, so it outlasts the change of
  // weapon.
  hands->ChangeWeapon(Weapon("Rifle"));
  EXPECT_FLOAT_EQ(Weapon("Rifle")->range, 15);
  hands->ChangeWeapon(Weapon("Shotgun"));
  EXPECT_FLOAT_EQ(Weapon("Shotgun")->range, 9);
  // The model goes into both hands for a two-handed weapon.
  EXPECT_EQ(hands->rightHandTemp->children().size(), 1u);
  EXPECT_EQ(hands->leftHandTemp->children().size(), 1u);
  hands->ChangeWeapon(Weapon("Pistol"));
  // Checked with no frame in between: the Shotgun's model has to leave the left hand during
  // ChangeWeapon itself.
  EXPECT_EQ(hands->leftHandTemp->children().size(), 0u);
}

TEST_F(AttackTest, TheCarTurretFiresAtAnEnemyOnlyWhileSomeoneDrives) {
  MakePlayer();
  Object* car = engine->CreateObject("Car");
  car->SetPosition({20, 0, 20});
  // The car stays inactive until the gun's rate, fire point and templates are set, so the gun
  // starts with all of them in place.
  car->SetActive(false);
  auto* ext = car->AddComponent<Car>();
  Object* point = engine->CreateObject("FirePoint", car);
  point->SetLocalPosition({0, 1.5f, 0});
  Gun* gun = car->AddComponent<Gun>();
  gun->fireRate = 0.25f;
  gun->firepoint = point;
  gun->bullet = engine->assets().Load<Template>("Weapon/Projectile/TurretBullet");
  gun->blastfx = engine->assets().Load<Template>("FX/MuzzleFlash");
  car->SetActive(true);
  Seconds(1);
  EXPECT_EQ(Count("TurretBullet"), 0) << "nobody drives";
  // The player is only named as the driver and stays at the origin, about 33 from the zombie added
  // below, which stands 6 from the car.
  ext->driver = player;
  Seconds(1);
  EXPECT_EQ(Count("TurretBullet"), 0) << "no enemy, no shot";
  Agent* zombie = MakeEnemy("Zombie", {20, 0, 26});
  Seconds(1.1);
  // Four whole intervals of 0.25 s fit into 1.1 s. Count sees only bullets that still exist, so
  // the result also depends on how long a bullet stays in the scene.
  EXPECT_EQ(Count("TurretBullet"), 4);
  EXPECT_FALSE(zombie->hits.empty()) << "the turret's bullets strike with their hit box";
}

}  // namespace
}  // namespace attack_test
