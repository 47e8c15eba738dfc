#pragma once
// An ordered database of authored entries, each told its own index, and a lookup that turns a
// saved list of indices into the entries the player owns. The gathering tools are the instances
// in use: a database of every tool and a lookup of the owned ones.
//
//   class GatheringToolDatabase : public ObjectDatabase<GatheringToolDefinition> { kTypeName... };
//   lookup->AvailableObjects();  // the owned entries, in the order of the saved indices
#include <memory>
#include <vector>

#include "kit/data.h"
#include "platform/core/asset.h"
#include "platform/core/reflect.h"

namespace Pellacore::Tamblewick::Data::Database {

// An authored entry of a database.
class IDatabaseEntry {
 public:
  virtual ~IDatabaseEntry() = default;
  int DatabaseIndex = -1;
};

template <class T>
class ObjectDatabase : public platform::Asset {
 public:
  std::vector<std::shared_ptr<T>> _objects;

  template <class D>
  static void DescribeDatabase(platform::TypeBuilder<D>& t) {
    t.Field("_objects", &ObjectDatabase<T>::_objects);
  }
  // Each set entry learns its index.
  void OnLoaded() override {
    for (size_t i = 0; i < _objects.size(); ++i)
      if (_objects[i]) _objects[i]->DatabaseIndex = static_cast<int>(i);
  }
  // Appends the entries at `ids`, in their order; whether `ids` was not empty. An index outside the
  // database is left out (indices come from the entries' own DatabaseIndex).
  bool GetObjects(const std::vector<int>& ids, std::vector<std::shared_ptr<T>>& result) const {
    for (int id : ids)
      if (id >= 0 && static_cast<size_t>(id) < _objects.size() && _objects[static_cast<size_t>(id)])
        result.push_back(_objects[static_cast<size_t>(id)]);
    return !ids.empty();
  }
};

template <class T>
class IndexLookup : public platform::Asset {
 public:
  std::shared_ptr<ObjectDatabase<T>> _objectDatabase;
  std::shared_ptr<UniqueIntListVariable> _savedIndex;
  std::vector<std::shared_ptr<T>> _availableObjects;

  template <class L>
  static void DescribeLookup(platform::TypeBuilder<L>& t) {
    t.Field("_objectDatabase", &IndexLookup<T>::_objectDatabase);
    t.Field("_savedIndex", &IndexLookup<T>::_savedIndex);
  }
  ~IndexLookup() override { OnDisable(); }

  const std::vector<std::shared_ptr<T>>& AvailableObjects() const { return _availableObjects; }

  // The asset's enable: it follows the saved indices from now on.
  void OnLoaded() override {
    if (_savedIndex) subscription_ = _savedIndex->ValueChanged.Subscribe([this](const std::vector<int>&) { Refill(); });
    Refill();
  }
  void OnDisable() {
    if (_savedIndex && subscription_) _savedIndex->ValueChanged.Unsubscribe(subscription_);
    subscription_ = 0;
    _availableObjects.clear();
  }

 private:
  void Refill() {
    _availableObjects.clear();
    if (_objectDatabase && _savedIndex) _objectDatabase->GetObjects(_savedIndex->RuntimeValue(), _availableObjects);
  }
  SubscriptionId subscription_ = 0;
};

}  // namespace Pellacore::Tamblewick::Data::Database
