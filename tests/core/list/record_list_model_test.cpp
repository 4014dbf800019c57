// The record list model: columns from the field list, updates by id without
// a reset, and the filter that sorts and searches over it.
#include "core/list/record_list_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <stdexcept>

#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"

namespace zelvora {

enum class Shelf { LOW, HIGH };

template <>
struct EnumTraits<Shelf> {
  static constexpr std::string_view typeName = "Shelf";
  static constexpr std::array<std::string_view, 2> names{"LOW", "HIGH"};
  static constexpr std::array<std::string_view, 2> labels{"En bas", "En haut"};
  static constexpr Shelf defaultValue = Shelf::LOW;
};

namespace {

struct Part {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> name;
  record::Opt<double> prix;
  record::Opt<bool> active;
  record::Opt<DateTime> createAt;
  record::Opt<Shelf> shelf;
  record::TextList tags;

  static constexpr std::string_view kClassName = "Part";
  static constexpr auto fields() {
    using record::field;
    return record::FieldList{field("id", &Part::id),           field("name", &Part::name),
                      field("prix", &Part::prix),       field("active", &Part::active),
                      field("createAt", &Part::createAt), field("shelf", &Part::shelf),
                      field("tags", &Part::tags)};
  }
};

struct Other {
  record::Opt<std::int64_t> id;
  static constexpr std::string_view kClassName = "Other";
  static constexpr auto fields() { return record::FieldList{record::field("id", &Other::id)}; }
};

Part part(std::int64_t id, std::string name, double prix) {
  Part p;
  p.id = id;
  p.name = std::move(name);
  p.prix = prix;
  return p;
}

// Counts the model's signals.
struct Signals {
  int reset = 0, inserted = 0, removed = 0, changed = 0;
  QModelIndex changedFrom, changedTo;

  explicit Signals(QAbstractItemModel* m) {
    QObject::connect(m, &QAbstractItemModel::modelReset, [this] { ++reset; });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, [this] { ++inserted; });
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, [this] { ++removed; });
    QObject::connect(m, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& a, const QModelIndex& b) {
                       ++changed;
                       changedFrom = a;
                       changedTo = b;
                     });
  }
};

// The store behind rows built on demand: the records by id, and how many
// were built.
struct PartStore {
  std::map<std::int64_t, Part> parts;
  int built = 0;
  // With a reader of the stored names (no record built), which leaves out
  // the ids of `unread` and reads no other field.
  bool readsTexts = false;
  std::set<std::int64_t> unread;
  int textReads = 0;

  ListRows<Part> rows(const std::vector<Part>& shown) {
    ListRows<Part> rows;
    rows.keyNames = {"createAt"};
    for (const Part& p : shown) {
      parts[*p.id] = p;
      rows.ids.push_back(*p.id);
      rows.keys.push_back(p.createAt ? p.createAt->microsecondsSinceEpoch()
                                     : ListRows<Part>::kNoKey);
    }
    rows.read = [this](const std::vector<std::int64_t>& ids) {
      std::vector<Part> found;
      for (const std::int64_t id : ids) {
        if (const auto it = parts.find(id); it != parts.end()) {
          found.push_back(it->second);
          ++built;
        }
      }
      return found;
    };
    if (!readsTexts) return rows;
    rows.texts = [this](const std::vector<std::string>& names, const ListRows<Part>::TextsFn& fn) {
      ++textReads;
      if (names != std::vector<std::string>{"name"}) return false;
      for (const auto& [id, p] : parts) {
        if (unread.contains(id)) continue;
        const std::optional<std::string_view> name =
            p.name ? std::optional<std::string_view>(*p.name) : std::nullopt;
        fn(id, std::span(&name, 1));
      }
      return true;
    };
    return rows;
  }
};

// How the rows are given: whole records, or built on demand (with or without
// a reader of the searched texts).
enum class Given { Whole, OnDemand, OnDemandWithTexts };

// Every behaviour holds with whole records and with rows built on demand.
class RecordListModelTest : public ::testing::TestWithParam<Given> {
 protected:
  std::unique_ptr<RecordListModel> model{makeRecordListModel<Part>(nullptr)};
  PartStore store;

  void load(const std::vector<Part>& parts) {
    if (GetParam() != Given::Whole) {
      store.readsTexts = GetParam() == Given::OnDemandWithTexts;
      model->setRows(store.rows(parts));
    } else {
      model->setRecords(parts);
    }
  }
  // A change saved, then given to the list as the store reports it.
  void save(const Part& p) {
    store.parts[*p.id] = p;
    model->upsert(p);
  }

  QString nameAt(const QAbstractItemModel& m, int row) {
    return m.data(m.index(row, 1)).toString();
  }
};

TEST_P(RecordListModelTest, ColumnsAndCellsComeFromTheFieldList) {
  ASSERT_EQ(model->columnCount(), 7);
  const char* names[] = {"id", "name", "prix", "active", "createAt", "shelf", "tags"};
  const ColumnType types[] = {ColumnType::Integer,  ColumnType::Text,   ColumnType::Decimal,
                              ColumnType::Boolean,  ColumnType::DateTime, ColumnType::Choice,
                              ColumnType::Nested};
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), names[c]);
    EXPECT_EQ(model->columns()[static_cast<std::size_t>(c)].type, types[c]) << names[c];
  }
  EXPECT_EQ(model->columnOf("shelf"), 5);
  EXPECT_EQ(model->columnOf("nothing"), -1);

  Part p = part(7, "Écrou", 2.5);
  p.active = true;
  p.createAt = DateTime::utc(2024, 3, 5, 9, 7);
  p.shelf = Shelf::HIGH;
  p.tags = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a"});
  Part bare;
  bare.id = 8;
  load({p, bare});

  auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
    return model->data(model->index(row, column), role);
  };
  EXPECT_EQ(cell(0, 0).toLongLong(), 7);
  EXPECT_EQ(cell(0, 1).toString(), QString("Écrou"));
  EXPECT_EQ(cell(0, 2).toDouble(), 2.5);
  EXPECT_EQ(cell(0, 3).toBool(), true);
  EXPECT_EQ(cell(0, 4).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 7), Qt::UTC));
  EXPECT_EQ(cell(0, 4, RecordListModel::SortRole).toLongLong(),
            p.createAt->microsecondsSinceEpoch());
  EXPECT_EQ(cell(0, 5).toString(), QString("En haut"));
  EXPECT_FALSE(cell(0, 6).isValid()) << "nested values are read from the record";
  EXPECT_EQ(cell(1, 0, RecordListModel::IdRole).toLongLong(), 8);
  for (int c = 1; c < 7; ++c) EXPECT_FALSE(cell(1, c).isValid()) << "empty field " << c;
}

TEST_P(RecordListModelTest, UpdatesByIdAreRowSignalsNotResets) {
  load({part(1, "a", 1), part(2, "b", 2), part(3, "c", 3)});
  Signals s(model.get());

  save(part(2, "B", 20));
  EXPECT_EQ(s.changed, 1);
  EXPECT_EQ(s.changedFrom, model->index(1, 0));
  EXPECT_EQ(s.changedTo, model->index(1, 6));
  EXPECT_EQ(nameAt(*model, 1), "B");

  save(part(4, "d", 4));
  EXPECT_EQ(s.inserted, 1);
  EXPECT_EQ(model->rowOfId(4), 3);

  EXPECT_TRUE(model->remove(1));
  EXPECT_FALSE(model->remove(1));
  EXPECT_EQ(s.removed, 1);
  EXPECT_EQ(s.reset, 0);

  // Rows after a removal are found under their ids.
  EXPECT_EQ(model->rowOfId(3), 1);
  EXPECT_EQ(model->rowOfId(4), 2);
  save(part(4, "D", 40));
  EXPECT_EQ(nameAt(*model, 2), "D");
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->record<Part>(0).name, "B");
}

// Many rows leave in one pass: a signal per run of neighbours while the runs
// are few, one reset past kRemovedRuns; the rows left keep their order, ids,
// keys and sort.
TEST_P(RecordListModelTest, ManyRowsLeaveInOnePass) {
  const int n = 400;
  std::vector<Part> parts;
  for (int i = 0; i < n; ++i) {
    Part p = part(i + 1, "p" + std::to_string(i + 1), i);
    p.createAt = DateTime::fromMicrosecondsSinceEpoch(std::int64_t(n - i), true);
    parts.push_back(p);
  }
  load(parts);
  RecordListFilter filter(model.get());
  ASSERT_TRUE(filter.sortBy("createAt"));
  Signals s(model.get());
  const auto expectRows = [&](const std::set<std::int64_t>& left) {
    ASSERT_EQ(model->rowCount(), int(left.size()));
    int row = 0;
    for (const std::int64_t id : left) {
      EXPECT_EQ(model->rowOfId(id), row) << id;
      EXPECT_EQ(nameAt(*model, row), QString("p%1").arg(id));
      ++row;
    }
    // Newest first in the model is oldest first sorted by date.
    ASSERT_EQ(filter.rowCount(), int(left.size()));
    EXPECT_EQ(nameAt(filter, 0), QString("p%1").arg(*left.rbegin()));
  };
  std::set<std::int64_t> left;
  for (int i = 1; i <= n; ++i) left.insert(i);

  // Three runs, one of them at the end, and ids the list does not have.
  std::vector<std::int64_t> gone = {5, 6, 7, 100, 398, 399, 400, 9999};
  EXPECT_EQ(model->remove(gone), 7);
  EXPECT_EQ(s.removed, 3);
  EXPECT_EQ(s.reset, 0);
  for (const std::int64_t id : gone) left.erase(id);
  expectRows(left);

  // Every third row: scattered, one reset.
  gone.clear();
  for (std::int64_t id = 1; id <= n; id += 3) gone.push_back(id);
  std::reverse(gone.begin(), gone.end());
  int present = 0;
  for (const std::int64_t id : gone) present += left.contains(id) ? 1 : 0;
  EXPECT_EQ(model->remove(gone), present);
  EXPECT_EQ(s.reset, 1);
  for (const std::int64_t id : gone) left.erase(id);
  expectRows(left);
  save(part(2, "p2", 1));
  EXPECT_EQ(nameAt(*model, model->rowOfId(2)), "p2");
  EXPECT_EQ(model->remove(std::vector<std::int64_t>{}), 0);
}

TEST_P(RecordListModelTest, WrongRecordTypeOrMissingIdIsRefused) {
  load({part(1, "a", 1)});
  Other other;
  other.id = 1;
  EXPECT_THROW(model->upsert(other), std::logic_error);
  EXPECT_THROW(model->upsert(Part{}), std::invalid_argument);
  EXPECT_EQ(model->rowCount(), 1);
}

TEST_P(RecordListModelTest, FilterSearchesSortsAndFollowsUpdates) {
  load({part(1, "Vis 10", 10), part(2, "écrou", 9), part(3, "VIS 4", 100), part(4, "Clou", 0.5)});
  RecordListFilter filter(model.get());
  ASSERT_TRUE(filter.sortBy("prix"));
  EXPECT_EQ(nameAt(filter, 0), "Clou");
  EXPECT_EQ(nameAt(filter, 3), "VIS 4") << "numbers sort as numbers";

  filter.setSearchText("  vis ");
  ASSERT_EQ(filter.rowCount(), 2);
  EXPECT_EQ(nameAt(filter, 0), "Vis 10");
  EXPECT_EQ(RecordListModel::recordAt<Part>(filter.index(1, 0))->id, 3);
  EXPECT_EQ(RecordListModel::recordAt<Other>(filter.index(1, 0)), nullptr);

  // A change that leaves or enters the search moves the row in or out.
  save(part(3, "Boulon", 100));
  save(part(5, "Vis 6", 1));
  ASSERT_EQ(filter.rowCount(), 2);
  EXPECT_EQ(nameAt(filter, 0), "Vis 6");

  // Rows after a removed one keep their own sort keys and searched texts.
  ASSERT_TRUE(model->remove(1));
  ASSERT_EQ(filter.rowCount(), 1);
  EXPECT_EQ(nameAt(filter, 0), "Vis 6");
  filter.setSearchText("");
  ASSERT_EQ(filter.rowCount(), 4);
  const char* byPrice[] = {"Clou", "Vis 6", "écrou", "Boulon"};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(nameAt(filter, row), byPrice[row]);

  filter.setSearchText("ÉCROU");
  EXPECT_EQ(filter.rowCount(), 1);
  filter.setSearchColumns({"shelf"});
  EXPECT_EQ(filter.rowCount(), 0) << "searches only the chosen columns";

  filter.setSearchText("");
  filter.setRowTest([&](int row) { return *model->record<Part>(row).prix >= 9; });
  EXPECT_EQ(filter.rowCount(), 2);
  EXPECT_FALSE(filter.sortBy("nothing"));
}

// Dates and integers sort on their numbers, rows without one first, as
// rows change, come and go.
TEST_P(RecordListModelTest, DatesSortAsNumbersWithTheEmptyFirst) {
  const auto made = [](std::int64_t id, std::string name, std::optional<std::int64_t> us) {
    Part p = part(id, std::move(name), 1);
    if (us) p.createAt = DateTime::fromMicrosecondsSinceEpoch(*us, true);
    return p;
  };
  load({made(1, "B", 2'000'000'000'000'000), made(2, "none", std::nullopt),
        made(3, "A", -5), made(4, "C", std::numeric_limits<std::int64_t>::max())});
  RecordListFilter filter(model.get());
  ASSERT_TRUE(filter.sortBy("createAt"));
  const auto order = [&] {
    QStringList names;
    for (int row = 0; row < filter.rowCount(); ++row) names << nameAt(filter, row);
    return names.join(',');
  };
  EXPECT_EQ(order(), "none,A,B,C");
  save(made(2, "D", 0));
  save(made(5, "E", std::nullopt));
  EXPECT_EQ(order(), "E,A,D,B,C");
  ASSERT_TRUE(model->remove(3));
  save(made(1, "B", -10));
  EXPECT_EQ(order(), "E,B,D,C");
  filter.sort(filter.sortColumn(), Qt::DescendingOrder);
  EXPECT_EQ(order(), "C,D,B,E");
}

INSTANTIATE_TEST_SUITE_P(WholeOrOnDemand, RecordListModelTest,
                         ::testing::Values(Given::Whole, Given::OnDemand, Given::OnDemandWithTexts),
                         [](const auto& info) {
                           switch (info.param) {
                             case Given::Whole: return "Whole";
                             case Given::OnDemand: return "OnDemand";
                             default: return "OnDemandWithTexts";
                           }
                         });

// Rows built on demand: a record is built when its row is shown or asked for,
// never for a sort on a held key; few are kept, and one handed out stays valid
// until the event loop turns.
TEST(RecordListModelOnDemand, BuildsOnlyTheRowsAskedFor) {
  std::unique_ptr<RecordListModel> model{makeRecordListModel<Part>(nullptr)};
  PartStore store;
  std::vector<Part> parts;
  for (int i = 0; i < 5000; ++i) {
    Part p = part(i + 1, "part " + std::to_string(i), i);
    p.createAt = DateTime::utc(2024, 1, 1).addSeconds((i * 7919) % 5000);  // shuffled times
    parts.push_back(std::move(p));
  }
  model->setRows(store.rows(parts));
  EXPECT_EQ(model->rowCount(), 5000);
  EXPECT_EQ(model->rowOfId(4321), 4320);
  EXPECT_EQ(model->data(model->index(10, 0), RecordListModel::IdRole).toLongLong(), 11);

  RecordListFilter newestFirst(model.get());
  ASSERT_TRUE(newestFirst.sortBy("createAt", Qt::DescendingOrder));
  EXPECT_EQ(store.built, 0) << "the held keys sort the rows";
  const Part* first = RecordListModel::recordAt<Part>(newestFirst.index(0, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->createAt, DateTime::utc(2024, 1, 1).addSeconds(4999));
  EXPECT_EQ(RecordListModel::recordAt<Part>(newestFirst.index(0, 0)), first);
  EXPECT_EQ(newestFirst.data(newestFirst.index(0, 1)).toString(), QString::fromStdString(*first->name));
  EXPECT_EQ(store.built, 1) << "a row asked again is not built again";

  // A search builds the rows as it goes, keeping a few; the record handed out
  // first is still whole.
  newestFirst.setSearchText("part 4999");
  EXPECT_EQ(newestFirst.rowCount(), 1);
  EXPECT_EQ(store.built, 5000);
  EXPECT_EQ(first->name, "part " + std::to_string(*first->id - 1));
  QCoreApplication::processEvents();
  model->data(model->index(0, 1));
  EXPECT_EQ(store.built, 5001) << "the first rows built were let go";

  // A row gone from the store since shows its id alone until the store's
  // report removes it.
  store.parts.erase(3);
  const Part& gone = model->record<Part>(2);
  EXPECT_EQ(gone.id, 3);
  EXPECT_FALSE(gone.name.has_value());

  ListRows<Part> unknownKey = store.rows({part(1, "a", 1)});
  unknownKey.keyNames = {"name"};
  EXPECT_THROW(model->setRows(std::move(unknownKey)), std::invalid_argument);
  EXPECT_EQ(model->rowCount(), 5000) << "refused rows change nothing";

  // Once the event loop turns, such a row leaves the list (it may be one the
  // store cannot read, which no report will name), unless the store gives its
  // record again by then.
  const Part back = store.parts.at(4);
  store.parts.erase(4);
  EXPECT_FALSE(model->record<Part>(3).name.has_value());
  store.parts[4] = back;
  QCoreApplication::processEvents();
  EXPECT_EQ(model->rowCount(), 4999);
  EXPECT_EQ(model->rowOfId(3), -1);
  EXPECT_EQ(model->rowOfId(4), 2);
  EXPECT_EQ(model->record<Part>(2).name, back.name);
}

// A search over rows built on demand reads their texts in one pass when the
// rows can; a row given a record since (an unsaved edit shown) is searched by
// that record, a row the reader leaves out by its built record, and columns
// the reader cannot read by the records.
TEST(RecordListModelOnDemand, SearchReadsTheTextsWithoutBuildingRecords) {
  std::unique_ptr<RecordListModel> model{makeRecordListModel<Part>(nullptr)};
  PartStore store;
  store.readsTexts = true;
  std::vector<Part> parts;
  for (int i = 0; i < 1000; ++i) parts.push_back(part(i + 1, "part " + std::to_string(i), i));
  parts[7].name.reset();
  store.parts[5000] = part(5000, "part 1 not listed", 0);
  model->setRows(store.rows(parts));
  RecordListFilter filter(model.get());

  filter.setSearchText("PART 99");
  EXPECT_EQ(filter.rowCount(), 11);  // part 99, part 990..999
  EXPECT_EQ(store.built, 0) << "the texts come from the reader";
  EXPECT_EQ(store.textReads, 1);

  model->upsert(part(3, "edited", 2));  // shown, not stored
  store.unread = {4};
  store.parts[4].name = "left out";
  filter.setSearchColumns({"name"});  // the texts are read again
  const struct {
    const char* text;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"edited", {3}},
      {"LEFT", {4}},
      {"part 99", {100, 991, 992, 993, 994, 995, 996, 997, 998, 999, 1000}},
  };
  for (const auto& c : cases) {
    filter.setSearchText(c.text);
    std::vector<std::int64_t> ids;
    for (int r = 0; r < filter.rowCount(); ++r) {
      ids.push_back(filter.data(filter.index(r, 0), RecordListModel::IdRole).toLongLong());
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids) << c.text;
  }
  EXPECT_EQ(store.built, 1) << "only the row left out was built";
  EXPECT_EQ(store.textReads, 2);

  filter.setSearchColumns({"name", "shelf"});  // a column the reader cannot read
  filter.setSearchText("part 999");
  EXPECT_EQ(filter.rowCount(), 1);
  EXPECT_GE(store.built, 999) << "read from the records";
}

// A record the store reports changes its row's keys and drops what the row
// held: the row keeps no copy and is built from the store when shown, so a
// commit of many records costs the list no record each. A record given as an
// unsaved edit is still held until the store reports the row.
TEST(RecordListModelOnDemand, RowsTheStoreReportsHoldNoCopy) {
  std::unique_ptr<RecordListModel> model{makeRecordListModel<Part>(nullptr)};
  PartStore store;
  std::vector<Part> parts;
  for (int i = 0; i < 3; ++i) {
    Part p = part(i + 1, "part " + std::to_string(i), i);
    p.createAt = DateTime::utc(2024, 1, 1).addSeconds(i);
    parts.push_back(std::move(p));
  }
  model->setRows(store.rows(parts));
  RecordListFilter newestFirst(model.get());
  ASSERT_TRUE(newestFirst.sortBy("createAt", Qt::DescendingOrder));
  const auto order = [&] {
    std::vector<std::int64_t> ids;
    for (int r = 0; r < newestFirst.rowCount(); ++r) {
      ids.push_back(newestFirst.data(newestFirst.index(r, 0), RecordListModel::IdRole).toLongLong());
    }
    return ids;
  };
  model->upsert(part(1, "edited", 0));  // shown, not stored
  ASSERT_NE(RecordListModel::peekAt<Part>(model->index(0, 0)), nullptr);

  // The store's versions of row 1 (newest now) and of a new row 9.
  Part one = part(1, "stored", 5);
  one.createAt = DateTime::utc(2024, 1, 2);
  Part nine = part(9, "pulled", 9);
  nine.createAt = DateTime::utc(2023, 1, 1);
  store.parts[1] = one;
  store.parts[9] = nine;
  model->upsertStored(one);
  model->upsertStored(nine);
  EXPECT_EQ(order(), (std::vector<std::int64_t>{1, 3, 2, 9}));
  EXPECT_EQ(store.built, 0) << "the keys came with the report";
  for (const std::int64_t id : {1, 9}) {
    EXPECT_EQ(RecordListModel::peekAt<Part>(model->index(model->rowOfId(id), 0)), nullptr) << id;
  }
  // Shown, each is read from the store as it is then.
  store.parts[9].name = "pulled again";
  EXPECT_EQ(model->record<Part>(model->rowOfId(1)).name, "stored");
  EXPECT_EQ(model->record<Part>(model->rowOfId(9)).name, "pulled again");
  EXPECT_EQ(store.built, 2);
}

}  // namespace
}  // namespace zelvora
