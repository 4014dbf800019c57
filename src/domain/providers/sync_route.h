#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"

namespace zelvora {

// How one collection travels to the backend: one line of the synchronisation
// table. Routes are constants; requests of the same route that wait for their
// turn are merged into one.
template <class R>
struct SyncRoute {
  // Written to the console before the request; none when empty.
  std::string_view logLine;
  // The sync path, relative to the backend's base URL.
  std::string_view path;
  // "structureId" beside "apiObjetId" in the query.
  bool withStructureId = true;
  // Which stored records asked by id the request carries (null: every one);
  // records given as they are and ids asked whatever their type are carried
  // anyway, and pending changes go by `owns`.
  bool (*carries)(const R&) = nullptr;
  // Applied to the copy sent, never to the stored record.
  void (*prepare)(R&) = nullptr;
  // Applied to the JSON form sent.
  void (*scrub)(Json&) = nullptr;
  // Which records this route is the backend's word for (null: every one):
  // the pending local changes it carries.
  // A reply record of another route's kind is stored only when it is newer
  // than the stored copy and not changed here, and is then marked pending so
  // that it travels its own route: a record lives on one route.
  bool (*owns)(const R&) = nullptr;
  // Applied to each record of a reply before it is stored.
  void (*received)(R&) = nullptr;
  // Gives a reply record what only this device holds of its stored copy.
  void (*keepLocal)(R& received, const R& stored) = nullptr;
  // Session refresh from the reply's records about to be stored.
  void (*refresh)(const std::vector<R>&) = nullptr;
  // Told, once an accepted reply is stored, the changes the request carried
  // (record id -> pending version), those that stay pending included.
  void (*accepted)(const std::unordered_map<std::int64_t, std::int64_t>&) = nullptr;
};

// What one request pushes, besides the collection's pending local changes.
template <class R>
struct SyncPush {
  // Stored records the route carries.
  std::vector<std::int64_t> ids;
  // Stored records, whatever the route carries.
  std::vector<std::int64_t> anyIds;
  // Records as given (the last one of an id wins).
  std::vector<R> records;

  void merge(SyncPush other) {
    ids.insert(ids.end(), other.ids.begin(), other.ids.end());
    anyIds.insert(anyIds.end(), other.anyIds.begin(), other.anyIds.end());
    for (R& r : other.records) records.push_back(std::move(r));
  }
};

// The result of one request.
struct SyncOutcome {
  // The collection's size in bytes after the reply was stored, indexes included.
  std::int64_t size = 0;
  // The ids the reply's records were stored under.
  std::vector<std::int64_t> storedIds;
};

}  // namespace zelvora
