// The player record (PlayerData.json): whatever the reader salvages, the writer writes back with
// the values it was given (every key, known or not, except the fields it reports as reset), and
// write -> read -> write gives the same bytes. The bytes also go into every text field of a
// record, whose file must always read back.
#include <fuzzer/FuzzedDataProvider.h>

#include "check.h"
#include "platform/core/json_parse.h"
#include "platform/core/utf8.h"
#include "progress/player_data.h"
#include "progress/record_texts.h"

namespace {

using Json = nlohmann::ordered_json;

// Every value the record kept is the value the file held, and no key was dropped, except at the
// places reported as reset and the lists that lost an entry there.
struct Kept {
  std::vector<std::string> resets;  // the places, without their reasons
  bool IsReset(const std::string& at) const {
    for (auto& r : resets)
      if (r == at) return true;
    return false;
  }
  bool Below(const std::string& at) const {
    for (auto& r : resets)
      if (r.size() > at.size() && r.compare(0, at.size(), at) == 0 && (r[at.size()] == '[' || r[at.size()] == '.'))
        return true;
    return false;
  }
  void Check(const Json& given, const Json& written, const std::string& at) const {
    if (IsReset(at)) return;
    if (given.is_object()) {
      FUZZ_CHECK(written.is_object(), at);
      for (auto it = given.begin(); it != given.end(); ++it) {
        std::string place = at.empty() ? it.key() : at + "." + it.key();
        auto w = written.find(it.key());
        FUZZ_CHECK(w != written.end() || IsReset(place), "dropped: " + place);
        if (w != written.end()) Check(*it, *w, place);
      }
    } else if (given.is_array()) {
      if (Below(at)) return;  // an entry that was not an object was left out
      FUZZ_CHECK(written.is_array() && written.size() == given.size(), at);
      for (size_t i = 0; i < given.size(); ++i) Check(given[i], written[i], at + "[" + std::to_string(i) + "]");
    } else if (given.is_number()) {
      FUZZ_CHECK(written.is_number() && fuzz::SameNumber(given, written),
                 at + ": " + given.dump() + " written as " + written.dump());
    } else {
      FUZZ_CHECK(given == written, at + ": " + given.dump() + " written as " + written.dump());
    }
  }
};

PlayerData WithOneOfEach() {
  PlayerData p = PlayerData::NewPlayer();
  p.myCharacters.emplace_back();
  p.dailyDiskon.emplace_back();
  p.myAchivement.emplace_back();
  p.myTalent.emplace_back();
  p.myWeapons.emplace_back();
  p.myRelic.emplace_back();
  p.mySkills.emplace_back();
  p.myItems.emplace_back();
  p.inGameSave.mySkill.emplace_back();
  p.inGameSave.myGun.emplace_back();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] != 0) {
    // The bytes as a save file.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> resets;
    auto record = PlayerData::Salvage(text, resets);
    if (!record) return 0;
    std::string written = record->ToJson();
    std::string why;
    auto again = PlayerData::FromJson(written, &why);
    FUZZ_CHECK(again, "the written record does not read back without a reset: " + why + "\n" + written);
    FUZZ_CHECK(again->ToJson() == written, written);
    Kept kept;
    for (auto& r : resets) kept.resets.push_back(r.substr(0, r.find(": expected")));
    kept.Check(platform::ParseJson(text).value, Json::parse(written), "");
    return 0;
  }
  // After a zero byte, the bytes as the texts of a record.
  FuzzedDataProvider in(data + 1, size - 1);
  PlayerData p = WithOneOfEach();
  std::vector<std::string> given;
  RecordTexts([&](std::string& s) {
    s = in.ConsumeRandomLengthString(64);
    given.push_back(s);
  }).Visit(p);
  std::string written = p.ToJson();
  std::string why;
  auto read = PlayerData::FromJson(written, &why);
  FUZZ_CHECK(read, "the written record does not read back: " + why);
  size_t i = 0;
  RecordTexts([&](std::string& s) {
    FUZZ_CHECK(s == platform::ValidUtf8(given[i]), "text " + std::to_string(i));
    ++i;
  }).Visit(*read);
  FUZZ_CHECK(read->ToJson() == written, written);
  return 0;
}
