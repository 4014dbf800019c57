// A list that follows the store's reports: a report of many records reads
// them back a few at a time and leaves the rows built on demand without a
// copy each; the rows show the store's records and the ones that no longer
// belong leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "domain/models/fourniseur.h"
#include "presentation/core/follow_rows.h"

namespace zelvora {
namespace {

constexpr std::int64_t kStructure = 10;

// The store the lists read: suppliers by id, and the largest read asked.
struct SupplierStore {
  std::map<std::int64_t, Fourniseur> suppliers;
  std::size_t largestRead = 0;

  std::function<std::vector<Fourniseur>(const std::vector<std::int64_t>&)> reader() {
    return [this](const std::vector<std::int64_t>& ids) {
      largestRead = std::max(largestRead, ids.size());
      std::vector<Fourniseur> found;
      for (const std::int64_t id : ids) {
        if (const auto it = suppliers.find(id); it != suppliers.end()) found.push_back(it->second);
      }
      return found;
    };
  }
  void put(std::int64_t id, std::int64_t structure, std::int64_t second) {
    suppliers[id] = Fourniseur{.id = id,
                               .structureId = structure,
                               .nom = "Fournisseur " + std::to_string(id),
                               .updateAt = DateTime::utc(2024, 1, 1).addSeconds(second)};
  }
};

bool inStructure(const Fourniseur& f) { return f.structureId == kStructure && !f.deleteAt; }

// A pull of 3,000 suppliers reported at once: those of the structure show,
// each built from the store when shown; those of another structure and the
// one the store no longer gives leave the list.
TEST(FollowStoreRows, ALargeReportShowsTheStoreWithoutACopyPerRow) {
  SupplierStore store;
  for (std::int64_t id = 1; id <= 20; ++id) store.put(id, kStructure, id);
  ListRows<Fourniseur> rows;
  rows.keyNames = {"updateAt"};
  for (std::int64_t id = 1; id <= 20; ++id) {
    rows.ids.push_back(id);
    rows.keys.push_back(store.suppliers[id].updateAt->microsecondsSinceEpoch());
  }
  rows.read = store.reader();
  std::unique_ptr<RecordListModel> list{makeRecordListModel<Fourniseur>(nullptr)};
  list->setRows(std::move(rows));

  StoreReport report;
  for (std::int64_t id = 1; id <= 3000; ++id) {
    store.put(id, id % 2 ? kStructure : kStructure + 1, 3000 - id);
    report.note(std::string(Fourniseur::kClassName), id);
  }
  store.suppliers.erase(7);
  const std::function<bool(const Fourniseur&)> belongs = inStructure;
  store.largestRead = 0;
  ASSERT_TRUE(applyStoreRows<Fourniseur>(report, list.get(), store.reader(), belongs));

  EXPECT_LE(store.largestRead, kStoreReadChunk);
  EXPECT_EQ(list->rowCount(), 1499);  // the odd ids but 7
  EXPECT_EQ(list->rowOfId(2), -1);
  EXPECT_EQ(list->rowOfId(7), -1);
  RecordListFilter newestFirst(list.get());
  ASSERT_TRUE(newestFirst.sortBy("updateAt", Qt::DescendingOrder));
  const QModelIndex first = newestFirst.index(0, 0);
  EXPECT_EQ(RecordListModel::peekAt<Fourniseur>(first), nullptr) << "no copy held";
  store.suppliers[1].nom = "Quincaillerie Bonaberi";
  const Fourniseur* shown = RecordListModel::recordAt<Fourniseur>(first);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->id, 1);
  EXPECT_EQ(shown->nom, "Quincaillerie Bonaberi") << "read from the store when shown";
}

// Records kept whole, newest first and at most `limit`: a report longer than
// the limit keeps the newest that belong, whatever the order of its reads.
TEST(FollowStoreRows, ALargeReportKeepsTheNewestWithinTheLimit) {
  SupplierStore store;
  StoreReport report;
  for (std::int64_t id = 1; id <= 3000; ++id) {
    store.put(id, id % 3 ? kStructure : kStructure + 1, id);
    report.note(std::string(Fourniseur::kClassName), id);
  }
  std::vector<Fourniseur> kept = {store.suppliers[3]};  // of another structure now
  const std::function<bool(const Fourniseur&)> belongs = inStructure;
  ASSERT_TRUE(applyStoreRecords<Fourniseur>(report, kept, store.reader(), belongs, 5));
  std::vector<std::int64_t> ids;
  for (const Fourniseur& f : kept) ids.push_back(*f.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{2999, 2998, 2996, 2995, 2993}));
  EXPECT_LE(store.largestRead, kStoreReadChunk);
}

}  // namespace
}  // namespace zelvora
