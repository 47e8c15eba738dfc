// The player record (PlayerData.json): whatever the reader accepts, the writer writes back with
// the values it was given, and write -> read -> write gives the same bytes. The bytes also go
// into every text field of a record, whose file must always read back.
#include <fuzzer/FuzzedDataProvider.h>

#include "check.h"
#include "platform/core/utf8.h"
#include "progress/player_data.h"
#include "progress/record_texts.h"

namespace {

using Json = nlohmann::ordered_json;

// Every value the record kept (a key it knows) is the value the file held.
void CheckKept(const Json& given, const Json& written, const std::string& at) {
  if (given.is_object()) {
    FUZZ_CHECK(written.is_object(), at);
    for (auto it = given.begin(); it != given.end(); ++it)
      if (auto w = written.find(it.key()); w != written.end()) CheckKept(*it, *w, at + "." + it.key());
  } else if (given.is_array()) {
    FUZZ_CHECK(written.is_array() && written.size() == given.size(), at);
    for (size_t i = 0; i < given.size(); ++i) CheckKept(given[i], written[i], at + "[" + std::to_string(i) + "]");
  } else if (given.is_number()) {
    FUZZ_CHECK(written.is_number() && fuzz::SameNumber(given, written), at + ": " + given.dump() + " written as " + written.dump());
  } else {
    FUZZ_CHECK(given == written, at + ": " + given.dump() + " written as " + written.dump());
  }
}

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
    auto record = PlayerData::FromJson(text);
    if (!record) return 0;
    std::string written = record->ToJson();
    std::string why;
    auto again = PlayerData::FromJson(written, &why);
    FUZZ_CHECK(again, "the written record does not read back: " + why + "\n" + written);
    FUZZ_CHECK(again->ToJson() == written, written);
    CheckKept(Json::parse(text), Json::parse(written), "");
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
