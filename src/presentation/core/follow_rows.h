#pragma once

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <qcoro/qcorotask.h>

#include "core/list/record_list_model.h"
#include "core/one_shot_wait.h"
#include "core/observable.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/store_changes.h"

namespace zelvora {

// The current structure's records not deleted: what most lists show.
template <class R>
bool liveInStructure(const R& record) {
  return !record.deleteAt && record.structureId == SessionState::shared()->currentStructure->id;
}

// Changed ids are read back from the store this many at a time: a commit of
// any size costs the followers at most this many records at once.
inline constexpr std::size_t kStoreReadChunk = 512;

// Calls `apply(records, ids)` with the records the store gives for the ids
// changed in R's collection (`read`), kStoreReadChunk ids at a time.
template <class R, class Apply>
void readChangedInChunks(const StoreReport& changes,
                         const std::function<std::vector<R>(const std::vector<std::int64_t>&)>& read,
                         Apply apply) {
  const auto& ids = changes.idsOf(R::kClassName);
  std::vector<std::int64_t> some;
  some.reserve(std::min(ids.size(), kStoreReadChunk));
  for (auto it = ids.begin(); it != ids.end();) {
    some.clear();
    for (; it != ids.end() && some.size() < kStoreReadChunk; ++it) some.push_back(*it);
    apply(read(some), some);
  }
}

// Applies one store report to a list of R: a cleared collection empties it;
// each changed id is read back from the store (`read`) and its row upserted
// when `belongs` holds, removed otherwise. Rows change one by one (no reset),
// so the view keeps its scroll position; rows built on demand keep no copy
// of the records read (the store gives them again when shown). True when
// the list changed.
template <class R>
bool applyStoreRows(const StoreReport& changes, RecordListModel* list,
                    const std::function<std::vector<R>(const std::vector<std::int64_t>&)>& read,
                    const std::function<bool(const R&)>& belongs) {
  bool changed = false;
  if (changes.wasCleared(R::kClassName)) {
    list->setRecords(std::vector<R>{});
    changed = true;
  }
  if (changes.idsOf(R::kClassName).empty()) return changed;
  // The rows that leave go together at the end, in one pass over the rows.
  std::vector<std::int64_t> gone;
  readChangedInChunks<R>(changes, read, [&](const std::vector<R>& records,
                                            const std::vector<std::int64_t>& wanted) {
    std::unordered_set<std::int64_t> kept;
    for (const R& record : records) {
      if (!record.id || !belongs(record)) continue;
      list->upsertStored(record);
      kept.insert(*record.id);
    }
    for (const std::int64_t id : wanted) {
      if (!kept.contains(id) && list->rowOfId(id) >= 0) gone.push_back(id);
    }
  });
  list->remove(gone);
  return true;
}

// The same for records kept newest change first: the changed records that
// belong take their place (or join), the others leave; at most `limit` stay
// (0: no limit). True when the report named R's collection.
template <class R>
bool applyStoreRecords(const StoreReport& changes, std::vector<R>& rows,
                       const std::function<std::vector<R>(const std::vector<std::int64_t>&)>& read,
                       const std::function<bool(const R&)>& belongs, std::size_t limit = 0) {
  if (!changes.touches(R::kClassName)) return false;
  if (changes.wasCleared(R::kClassName)) rows.clear();
  const auto& ids = changes.idsOf(R::kClassName);
  if (ids.empty()) return true;
  std::erase_if(rows, [&](const R& r) { return r.id && ids.contains(*r.id); });
  // Sorted through a list of keys and places, then moved into that order: no
  // second copy of the records is made.
  const auto newestFirst = [&rows, limit] {
    std::vector<std::pair<std::int64_t, std::uint32_t>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const R& r = rows[i];
      order.emplace_back(r.updateAt ? r.updateAt->microsecondsSinceEpoch() : std::int64_t{0},
                         static_cast<std::uint32_t>(i));
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::size_t kept = limit > 0 ? std::min(limit, rows.size()) : rows.size();
    // Each place's record moves to where it is due, cycle by cycle.
    std::vector<std::uint32_t> from(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) from[i] = order[i].second;
    order = {};
    for (std::size_t start = 0; start < from.size(); ++start) {
      if (from[start] == start) continue;
      R held = std::move(rows[start]);
      std::size_t at = start;
      while (from[at] != start) {
        const std::size_t next = from[at];
        rows[at] = std::move(rows[next]);
        from[at] = static_cast<std::uint32_t>(at);
        at = next;
      }
      rows[at] = std::move(held);
      from[at] = static_cast<std::uint32_t>(at);
    }
    rows.resize(kept);
  };
  // A list kept whole takes its room once, not by doubling.
  if (limit == 0) rows.reserve(rows.size() + ids.size());
  readChangedInChunks<R>(changes, read, [&](std::vector<R> records, const auto&) {
    for (R& r : records) {
      if (r.id && belongs(r)) rows.push_back(std::move(r));
    }
    if (limit > 0 && rows.size() > 2 * limit) newestFirst();  // a long report keeps `limit`
  });
  newestFirst();
  return true;
}

// The same for a plain list of R kept newest change first, changed in place;
// the list is told once.
template <class R>
bool applyStoreItems(const StoreReport& changes, ObservableList<R>& list,
                     const std::function<std::vector<R>(const std::vector<std::int64_t>&)>& read,
                     const std::function<bool(const R&)>& belongs) {
  if (!changes.touches(R::kClassName)) return false;
  list.change([&](std::vector<R>& rows) { applyStoreRecords<R>(changes, rows, read, belongs); });
  return true;
}

// The list's rows follow the store's reports while `owner` lives (see
// applyStoreRows); `after` runs after each report that changed the list.
// `repository` is any repository of R (its storedRecords reads the store as it
// is, without a pull).
template <class R, class Repository>
void followStoreRows(QObject* owner, RecordListModel* list, std::shared_ptr<Repository> repository,
                     std::function<bool(const R&)> belongs = liveInStructure<R>,
                     std::function<void()> after = {}) {
  if (!repository) return;
  std::function<std::vector<R>(const std::vector<std::int64_t>&)> read =
      [repository](const std::vector<std::int64_t>& ids) { return repository->storedRecords(ids); };
  StoreChanges::follow(owner, [list, read = std::move(read), belongs = std::move(belongs),
                               after = std::move(after)](const StoreReport& changes) {
    if (applyStoreRows<R>(changes, list, read, belongs) && after) after();
  });
}

// A plain list follows the store's reports while `owner` lives (see
// applyStoreItems); `after` runs after each report that named R's collection.
template <class R, class Repository>
void followStoreItems(QObject* owner, ObservableList<R>& list,
                      std::shared_ptr<Repository> repository,
                      std::function<bool(const R&)> belongs = liveInStructure<R>,
                      std::function<void()> after = {}) {
  if (!repository) return;
  std::function<std::vector<R>(const std::vector<std::int64_t>&)> read =
      [repository](const std::vector<std::int64_t>& ids) { return repository->storedRecords(ids); };
  StoreChanges::follow(owner, [&list, read = std::move(read), belongs = std::move(belongs),
                               after = std::move(after)](const StoreReport& changes) {
    if (applyStoreItems<R>(changes, list, read, belongs) && after) after();
  });
}

// Rows a page shows, each record written to the console by `log` as it is
// built; no rows when the load gave none (a failed read).
template <class R>
ListRows<R> loggedRows(ListRows<R> rows, std::function<void(const R&)> log) {
  if (!rows.read) rows = rowsOfRecords(std::vector<R>{});
  rows.read = [read = std::move(rows.read),
               log = std::move(log)](const std::vector<std::int64_t>& ids) {
    std::vector<R> built = read(ids);
    for (const R& r : built) log(r);
    return built;
  };
  return rows;
}

// Resumes once the store's report of the writes made so far has reached the
// screens (it is queued before this wait): a page that follows the store
// ends its save or deletion with its lists as stored, without reading them
// again.
inline QCoro::Task<> storeReported() {
  auto wait = std::make_shared<OneShotWait<bool>>();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [wait] { wait->finish(); }, Qt::QueuedConnection);
  OneShotAwaiter<bool> reported{wait};
  co_await reported;
}

}  // namespace zelvora
