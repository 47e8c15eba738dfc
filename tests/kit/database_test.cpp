// The object database tells each entry its index; the lookup follows the saved indices.
#include "kit/database.h"
#include "kit_fixture.h"

using namespace kittest;
using namespace Pellacore::Tamblewick::Data::Database;

namespace {

// The smallest type the database can hold: an asset that is also a database entry. The name only
// makes the order readable in the expectations.
struct Tool : platform::Asset, IDatabaseEntry {
  std::string name;
};

TEST(IndexLookup, ListsTheOwnedEntriesInTheOrderOfTheSavedIndices) {
  auto db = std::make_shared<ObjectDatabase<Tool>>();
  for (const char* n : {"A", "B", "C"}) {
    db->_objects.push_back(std::make_shared<Tool>());
    db->_objects.back()->name = n;
  }
  // Called after the three pushes, since it numbers what the list holds by position: C, third in,
  // gets 2.
  db->OnLoaded();
  EXPECT_EQ(db->_objects[2]->DatabaseIndex, 2);
  auto saved = std::make_shared<UniqueIntListVariable>();
  saved->path = "Kit/Owned";
  // Deliberately not in database order: a lookup that walked the database would give AC instead of
  // CA.
  saved->_initialValue = {2, 0};
  saved->OnLoaded();
  IndexLookup<Tool> lookup;
  lookup._objectDatabase = db;
  lookup._savedIndex = saved;
  lookup.OnLoaded();
  auto names = [&] {
    std::string s;
    for (auto& t : lookup.AvailableObjects()) s += t->name;
    return s;
  };
  EXPECT_EQ(names(), "CA");
  saved->AddElement(1);
  EXPECT_EQ(names(), "CAB") << "it follows the saved list";
  saved->RuntimeValue({});
  EXPECT_EQ(names(), "");
  // The list is emptied before this, so a lookup still listening would show B below.
  lookup.OnDisable();
  saved->RuntimeValue({1});
  EXPECT_EQ(names(), "") << "no longer listening";
}

}  // namespace
