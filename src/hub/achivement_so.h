#pragma once
// The achievements ("Achivement/Achivement"): goals on the lifetime counters, each with a coin
// reward and, for some, the piece of a character's asset name that claiming it unlocks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/reflect.h"
#include "platform/ui/sprite.h"

struct Achivement {
  static constexpr const char* kTypeName = "Achivement";
  static void Describe(platform::TypeBuilder<Achivement>& t);

  // Which lifetime counter measures the progress; other values count as no progress.
  enum class TypeAchivement : int32_t {
    TakeDamage = 0,
    DealDamage = 1,
    EliminatesEnemy = 2,
    Die = 3,
    CompleteMap = 4,
    DefeatBoss = 5,
  };

  std::string namaAchivement;  // identity and title
  std::string description;
  TypeAchivement typeAchivement = TypeAchivement::TakeDamage;
  int target = 0;
  std::shared_ptr<platform::Sprite> icon;
  int value = 0;            // coins
  std::string bonusReward;  // empty, or a piece of the asset name of the character it unlocks
};

class AchivementSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "AchivementSO";
  static void Describe(platform::TypeBuilder<AchivementSO>& t);
  static constexpr const char* kPath = "Achivement/Achivement";
  std::vector<Achivement> Achives;

  // Names its place when an achievement has no name or two share one (their entries would mix).
  void Check(platform::LoadContext& ctx) override;
};
