#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/id_set.h"

namespace zelvora {

// What committed write transactions of a store changed: by collection name,
// the ids of the records stored or removed, and the collections emptied. A
// put of the bytes already stored changes nothing and is not reported.
struct ChangeSet {
  std::unordered_map<std::string, IdSet> ids;
  std::unordered_set<std::string> cleared;

  bool empty() const { return ids.empty() && cleared.empty(); }
  // True when the collection lost every record or had one changed.
  bool touches(std::string_view collection) const {
    const std::string name(collection);
    return cleared.contains(name) || ids.contains(name);
  }
  bool wasCleared(std::string_view collection) const {
    return cleared.contains(std::string(collection));
  }
  // The ids changed in the collection (none when it was only cleared).
  const IdSet& idsOf(std::string_view collection) const {
    static const IdSet none;
    const auto found = ids.find(std::string(collection));
    return found == ids.end() ? none : found->second;
  }
  void note(const std::string& collection, std::int64_t id) { ids[collection].insert(id); }
  void noteCleared(const std::string& collection) {
    ids.erase(collection);
    cleared.insert(collection);
  }
  // Adds `later`, which came after these.
  void merge(const ChangeSet& later) {
    for (const std::string& c : later.cleared) noteCleared(c);
    for (const auto& [c, changed] : later.ids) {
      IdSet& mine = ids[c];
      if (mine.empty()) {
        mine = changed;
      } else {
        mine.insert(changed.begin(), changed.end());
      }
    }
  }
};

}  // namespace zelvora
