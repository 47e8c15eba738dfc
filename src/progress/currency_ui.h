#pragma once
// The currency bar: the record's balances, the reward effect of currency flying to the bar, and
// the difficulty badge with the names of the difficulties.
#include <array>
#include <memory>
#include <string>

#include "platform/core/engine_singleton.h"
#include "platform/ui/ui.h"

namespace Kavrel {

// The currency icons every screen shares.
class IconManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.IconManager";
  static void Describe(platform::TypeBuilder<IconManager>& t);
  static platform::EngineSingleton<IconManager> Instance;
  std::shared_ptr<platform::Sprite> darkness, keys, coin, heart;
  void OnWake() override { Instance = this; }
  void OnDestroy() override;
};

}  // namespace Kavrel

class CurrencyUI : public platform::Component {
 public:
  static constexpr const char* kTypeName = "CurrencyUI";
  static void Describe(platform::TypeBuilder<CurrencyUI>& t);

  static platform::EngineSingleton<CurrencyUI> currencyUI;
  platform::Handle<platform::Text> tDarkness, tKeys, tCoin, tHeart;
  platform::Handle<platform::UiParticleEmitter> sss;
  platform::Handle<platform::Object> diffStatus;
  platform::Handle<platform::Canvas> canvas;
  platform::Handle<platform::Image> darkness, keys, goldSoul, heart;
  static const std::array<const char*, 7> suffix;

  void Refresh();
  // Grants `value` of a currency ("darkness", "keys", "coin", "heart") with the flying effect,
  // then saves the record.
  void InitRewardCurrrency(std::string id, int value);
  static std::string CurrencyToString(double valueToConvert);
  void SetDiffStatus(bool isActive);
  std::string GetDifficulty() const;
  // The name of a difficulty index; "Unknowns" outside the table.
  static std::string DifficultyName(int difficulty);

  void OnWake() override { currencyUI = this; }
  void OnStart() override;
  void OnDestroy() override;
};
