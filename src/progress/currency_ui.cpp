/*
 * Shows the record's balances in the currency texts, pays out rewards and turns numbers and
 * difficulty indices into text. Balances are read from the store at DATA::d, and icons come from
 * the shared IconManager instance, which each manager sets when it wakes. A reward changes the
 * record first, then saves it, then redraws the texts, so the bar shows the balance that was just
 * written. Either singleton may be absent, and the code that needs it is then skipped.
 */
#include "progress/currency_ui.h"

#include <cmath>
#include <cstdio>

#include "progress/data.h"

using namespace platform;

namespace Kavrel {

platform::EngineSingleton<IconManager> IconManager::Instance;

void IconManager::Describe(TypeBuilder<IconManager>& t) {
  t.Field("darkness", &IconManager::darkness);
  t.Field("keys", &IconManager::keys);
  t.Field("coin", &IconManager::coin);
  t.Field("heart", &IconManager::heart);
}

// Clears the instance only if it is still this one, so destroying an older manager does not wipe
// out a newer one that has already woken.
void IconManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace Kavrel

platform::EngineSingleton<CurrencyUI> CurrencyUI::currencyUI;
const std::array<const char*, 7> CurrencyUI::suffix = {"", "k", "M", "G", "T", "P", "E"};

void CurrencyUI::Describe(TypeBuilder<CurrencyUI>& t) {
  t.Field("tDarkness", &CurrencyUI::tDarkness);
  t.Field("tKeys", &CurrencyUI::tKeys);
  t.Field("tCoin", &CurrencyUI::tCoin);
  t.Field("tHeart", &CurrencyUI::tHeart);
  t.Field("sss", &CurrencyUI::sss);
  t.Field("diffStatus", &CurrencyUI::diffStatus);
  t.Field("canvas", &CurrencyUI::canvas);
  t.Field("darkness", &CurrencyUI::darkness);
  t.Field("keys", &CurrencyUI::keys);
  t.Field("goldSoul", &CurrencyUI::goldSoul);
  t.Field("heart", &CurrencyUI::heart);
  t.Operation("Refresh", &CurrencyUI::Refresh);
  t.Operation("SetDiffStatus", &CurrencyUI::SetDiffStatus);
}

void CurrencyUI::OnDestroy() {
  if (currencyUI == this) currencyUI = nullptr;
}

// Without an IconManager the images keep the sprites they already have.
void CurrencyUI::OnStart() {
  Refresh();
  if (auto* icons = Kavrel::IconManager::Instance.get()) {
    if (darkness) darkness->sprite = icons->darkness;
    if (keys) keys->sprite = icons->keys;
    if (goldSoul) goldSoul->sprite = icons->coin;
    if (heart) heart->sprite = icons->heart;
  }
}

// Does nothing before a store exists, and skips a text whose handle is empty, so a screen may wire
// up only some of them.
void CurrencyUI::Refresh() {
  if (!DATA::d) return;
  const Currency& c = DATA::d->playerData.currency;
  auto set = [](Handle<Text>& t, int v) {
    if (t) t->text = std::to_string(v);
  };
  set(tDarkness, c.coin);
  set(tKeys, c.keys);
  set(tCoin, c.coin);
  set(tHeart, c.heart);
}

void CurrencyUI::InitRewardCurrrency(std::string id, int value) {
  struct Row {
    const char* id;
    std::shared_ptr<Sprite> Kavrel::IconManager::*sprite;
    Handle<Image> CurrencyUI::*image;
    float rate;
    void (PlayerData::*modify)(int);
  };
  // Each row ties an id to its icon, the bar image the particles fly to, the emission rate and the
  // record method that pays it. Member pointers let one loop body serve all four currencies.
  // Darkness and coin are both paid through ModifyCoin, matching Refresh, which shows the coin
  // balance in both texts.
  static const Row rows[] = {
      {"darkness", &Kavrel::IconManager::darkness, &CurrencyUI::darkness, 5, &PlayerData::ModifyCoin},
      {"keys", &Kavrel::IconManager::keys, &CurrencyUI::keys, 1, &PlayerData::ModifyKeys},
      {"coin", &Kavrel::IconManager::coin, &CurrencyUI::goldSoul, 1, &PlayerData::ModifyCoin},
      {"heart", &Kavrel::IconManager::heart, &CurrencyUI::heart, 1, &PlayerData::ModifyHeart},
  };
  for (const Row& r : rows) {
    if (id != r.id) continue;
    if (sss) {
      if (auto* icons = Kavrel::IconManager::Instance.get()) sss->sprite = icons->*r.sprite;
      Handle<Image>& target = this->*r.image;
      sss->target = target ? &target->object() : nullptr;
      sss->emissionRate = r.rate;
    }
    if (DATA::d) (DATA::d->playerData.*r.modify)(value);
    break;
  }
  if (DATA::d) DATA::d->SaveData();
  Refresh();
  if (sss) sss->Play();
}

std::string CurrencyUI::CurrencyToString(double input) {
  double v = input;
  size_t i = 0;
  while (v >= 1000) {
    ++i;
    v /= 1000;
    // The suffixes end at index 6, so a seventh division has no entry to use. This check must come
    // before suffix[i] is read: 1.23e21 gets here and returns "1.23e+021".
    if (i == suffix.size()) {
      // Two decimals and an exponent of at least three digits, as "1.23e+021".
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2e", input);
      std::string s = buf;
      size_t e = s.find('e');
      std::string mantissa = s.substr(0, e + 2), digits = s.substr(e + 2);
      while (digits.size() < 3) digits = "0" + digits;
      return mantissa + digits;
    }
  }
  // "0.#": at most one decimal, halves away from zero, no trailing zero.
  double rounded = std::round(v * 10) / 10;
  char buf[64];
  if (rounded == std::floor(rounded)) std::snprintf(buf, sizeof buf, "%.0f", rounded);
  else std::snprintf(buf, sizeof buf, "%.1f", rounded);
  std::string out = buf;
  // A small negative such as -0.04 rounds to negative zero, which prints with its sign.
  if (out == "-0") out = "0";
  return out + suffix[i];
}

std::string CurrencyUI::DifficultyName(int d) {
  static const char* names[] = {"Normal",      "Medium",     "Hard",       "Very Hard",  "Hell I",
                                "Hell II",     "Hell III",   "Inferno I",  "Inferno II", "Inferno III",
                                "Heaven I",    "Heaven II",  "Heaven III"};
  if (d < 0 || d >= static_cast<int>(std::size(names))) return "Unknowns";
  return names[d];
}

// With no store the index falls back to 0, which reads "Normal".
std::string CurrencyUI::GetDifficulty() const {
  return DifficultyName(DATA::d ? DATA::d->playerData.difficulty : 0);
}

// The label is refreshed before the badge is switched, so it never appears with an old name.
void CurrencyUI::SetDiffStatus(bool isActive) {
  if (!diffStatus) return;
  if (Object* txt = diffStatus->Find("txt"))
    if (auto* t = txt->GetComponent<Text>()) t->text = GetDifficulty();
  diffStatus->SetActive(isActive);
}
