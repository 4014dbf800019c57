// Composite index entries that carry fields: a fields-only read along them
// gives what the same read over the objects gives.
#include <gtest/gtest.h>
#include <lmdb.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "platform/objectdb/object_db.h"

namespace zelvora::objectdb::test {
namespace {

// Midnight UTC, d days after 1 March 2024; a negative d goes back, so day(-100) is 22 November
// 2023.
DateTime day(int d) { return DateTime::utc(2024, 3, 1).addSeconds(std::int64_t(d) * 86'400); }

// structureId is also the first key part of the index, so one field is both key and carried.
const std::vector<std::string> kCarried = {"price", "status", "active", "updateAt", "structureId"};

// A query that fixes structureId, asks whether deleteAt is null and limits createAt follows the
// order of the key. An empty list gives the same index without carried fields, which serves as the
// reference.
CompositeIndexSchema periodCarrying(std::vector<std::string> carried) {
  return {"period", {{"structureId"}, {"deleteAt", false, true}, {"createAt"}}, std::move(carried)};
}

// Edge days, nulls of each carried type, a status no constant names, deleted
// objects and other structures.
std::vector<Item> carriedSample() {
  std::vector<Item> items;
  const char* statuses[] = {"OPEN", "CLOSED", nullptr, "PENDING"};
  for (int i = 0; i < 120; ++i) {
    Item it;
    // 41 and 120 share no factor, so the ids are 1 to 120 without repeats, but out of order: 1,
    // 42, 83, 4 and so on. Id order therefore differs from the order of the list.
    it.id = (i * 41) % 120 + 1;
    if (i % 5 != 4) it.structureId = 1 + i % 3;
    it.createAt = day(i % 11);  // every day of every structure
    if (i % 13 == 0) it.createAt.reset();
    // Days 0 to 2 only, so that the equality test on day(1) finds several objects.
    if (i % 4 != 0) it.updateAt = day(i / 3 % 3);
    if (i % 7 == 1) it.deleteAt = day(20);
    // Prices run from -3 to 9 in steps of 1.5, which takes in negative values and zero; multiples
    // of 7 stay null.
    if (i % 7 != 0) it.price = i % 9 * 1.5 - 3;
    if (const char* s = statuses[i % 4]) it.status = s;
    if (i % 5 != 2) it.active = i % 2 == 0;
    it.label = "item " + std::to_string(i);
    items.push_back(std::move(it));
  }
  return items;
}

// The function narrows whatever base query it is given, so one case can run against two databases.
struct FieldsCase {
  const char* name;
  std::function<Query<Item>(Query<Item>)> query;
  std::vector<std::string> fields;
};

// Both end days belong to the range, so from equal to to reads a single day.
Query<Item> periodOf(Query<Item> q, std::int64_t structure, int from, int to) {
  return q.filter(Filter::equalTo("structureId", structure))
      .filter(Filter::isNull("deleteAt"))
      .filter(Filter::between("createAt", day(from), day(to)));
}

const std::vector<FieldsCase>& fieldsCases() {
  static const std::vector<FieldsCase> table = {
      {"period, both edge days", [](auto q) { return periodOf(q, 1, 2, 7); }, kCarried},
      {"one day", [](auto q) { return periodOf(q, 2, 5, 5); }, {"price", "status"}},
      {"whole range", [](auto q) { return periodOf(q, 3, -100, 100); }, {"status", "active"}},
      {"deleted ones",
       [](auto q) {
         return q.filter(Filter::equalTo("structureId", 1))
             .filter(Filter::isNotNull("deleteAt"))
             .filter(Filter::between("createAt", day(0), day(11)));
       },
       {"price"}},
      {"no structure",
       [](auto q) {
         // No limit on createAt: the read covers the part of the index under the first two key
         // parts.
         return q.filter(Filter::isNull("structureId")).filter(Filter::isNull("deleteAt"));
       },
       {"price", "updateAt"}},
      {"equality of a carried time",
       [](auto q) { return periodOf(q, 1, 0, 11).filter(Filter::equalTo("updateAt", day(1))); },
       {"price"}},
      {"carried bool and null tests",
       [](auto q) {
         // These three filters are on carried fields outside the key. status is only filtered on,
         // not asked for.
         return periodOf(q, 2, 0, 11)
             .filter(Filter::equalTo("active", true))
             .filter(Filter::isNotNull("price"))
             .filter(Filter::isNull("status"));
       },
       {"price", "active"}},
      {"open range end reads the objects",
       [](auto q) {
         // The two false arguments leave out the end days, so days 3 to 6 remain.
         return q.filter(Filter::equalTo("structureId", 1))
             .filter(Filter::isNull("deleteAt"))
             .filter(Filter::between("createAt", day(2), day(7), false, false));
       },
       {"price"}},
      {"filter on a field not carried",
       [](auto q) { return periodOf(q, 1, 0, 11).filter(Filter::startsWith("label", "item 1")); },
       {"price"}},
      {"a field not carried", [](auto q) { return periodOf(q, 3, 0, 11); }, {"price", "label"}},
  };
  return table;
}

// A read's rows by object id, each value printed.
std::map<std::int64_t, std::string> rowsOf(const Query<Item>& q,
                                           const std::vector<std::string>& fields) {
  std::map<std::int64_t, std::string> rows;
  // Values are printed at once inside the callback, so nothing is kept of the span or of the text
  // it points to.
  q.forEachFields(fields, [&](std::int64_t id, std::span<const FieldValue> values) {
    std::string row;
    for (const FieldValue& v : values) {
      switch (v.kind) {
        case FieldValue::Kind::Null: row += "null"; break;
        case FieldValue::Kind::Bool: row += v.b ? "true" : "false"; break;
        case FieldValue::Kind::Long: row += std::to_string(v.i); break;
        // std::to_string prints six decimals, enough for the prices here, which are multiples of
        // 0.25.
        case FieldValue::Kind::Double: row += std::to_string(v.d); break;
        // The quotes keep a stored text "null" apart from a missing value.
        case FieldValue::Kind::Text: row += "'" + std::string(v.text) + "'"; break;
      }
      row += ";";
    }
    // The map alone would hide an object given twice, as emplace() keeps the first row; its result
    // shows the repeat.
    EXPECT_TRUE(rows.emplace(id, row).second) << "object " << id << " given twice";
  });
  return rows;
}

class CarriedFieldsTest : public DbTest {
 protected:
  std::unique_ptr<ObjectDb> openWith(const std::string& name, std::vector<std::string> carried,
                                     std::function<void(std::size_t, std::size_t)> progress = {}) {
    // The name picks the file inside the fixture's directory, so opening the same name again with
    // another carried list meets the data stored before.
    ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = name;
    o.maxSizeMiB = 64;
    o.onIndexBuild = std::move(progress);
    CollectionSchema s = itemSchema();
    s.compositeIndexes = {periodCarrying(std::move(carried))};
    return ObjectDb::open(o, {s});
  }

  // The reference carries no fields, so its rows come from the objects and serve as the expected
  // result.
  void expectSameRows(ObjectDb& carrying, ObjectDb& reference, const std::string& when) {
    for (const FieldsCase& c : fieldsCases()) {
      SCOPED_TRACE(when + ": " + c.name);
      const auto got = rowsOf(c.query(carrying.collection<Item>().query()), c.fields);
      const auto want = rowsOf(c.query(reference.collection<Item>().query()), c.fields);
      EXPECT_EQ(got, want);
    }
  }

  // Changes depend on the id and the stored values alone, so two databases with equal contents
  // stay equal.
  static void change(ObjectDb& db) {
    auto items = db.collection<Item>();
    std::vector<Item> all = items.getAll();
    db.write([&](WriteTxn& txn) {
      for (Item& it : all) {
        const std::int64_t id = *it.id;
        if (id % 11 == 0) {
          items.remove(txn, id);
          continue;
        }
        // Turns null into a value and a value into null, so carried entries change both ways. Id
        // 36 meets all three conditions: its price flips, its status becomes CLOSED and its
        // deleteAt flips.
        if (id % 4 == 0) it.price = it.price ? std::nullopt : std::optional(7.25);
        if (id % 6 == 0) it.status = id % 12 == 0 ? "CLOSED" : "OTHER";
        // deleteAt is part of the key, so this moves the entry within the index, while price and
        // status change only what it carries.
        if (id % 9 == 0) it.deleteAt = it.deleteAt ? std::nullopt : std::optional(day(30));
        items.put(txn, it);
      }
    });
  }
};

TEST_F(CarriedFieldsTest, ReadsGiveWhatTheObjectsGive) {
  auto carrying = openWith("carrying", kCarried);
  auto reference = openWith("reference", {});
  std::vector<Item> items = carriedSample();
  carrying->collection<Item>().putAll(items);
  reference->collection<Item>().putAll(items);
  expectSameRows(*carrying, *reference, "stored");

  change(*carrying);
  change(*reference);
  expectSameRows(*carrying, *reference, "changed");

  // Closed before it is opened again, because LMDB does not allow one file to be open twice in a
  // process.
  carrying.reset();
  carrying = openWith("carrying", kCarried);
  expectSameRows(*carrying, *reference, "reopened");
}

// The carried fields answer the read: with the objects' database emptied
// inside a transaction, the index alone still gives the rows (a rank that
// names no constant sends its row to the object, which is then missing and
// passed over).
TEST_F(CarriedFieldsTest, TheIndexAloneAnswersTheRead) {
  auto db = openWith("carrying", kCarried);
  std::vector<Item> items = carriedSample();
  for (Item& it : items) {
    // Gives these rows a status that has a constant, so that none of them needs its object.
    if (it.status == "PENDING") it.status = "OPEN";
  }
  db->collection<Item>().putAll(items);
  const Query<Item> q = periodOf(db->collection<Item>().query(), 1, 0, 11);
  const auto before = rowsOf(q, kCarried);
  ASSERT_FALSE(before.empty());
  struct Abort {};
  // The exception leaves write() before it commits, so the emptied database is not kept; the last
  // check reads the same rows as before.
  EXPECT_THROW(db->write([&](WriteTxn& txn) {
    MDB_dbi data;
    ASSERT_EQ(mdb_dbi_open(txn.handle(), "c/Item", 0, &data), 0);
    // A last argument of 0 empties the database and keeps it; 1 would delete it.
    ASSERT_EQ(mdb_drop(txn.handle(), data, 0), 0);
    std::map<std::int64_t, std::string> rows;
    // Reads through the same transaction, the only place where the objects are already gone.
    q.forEachFields(txn, {"price", "status"}, [&](std::int64_t id, std::span<const FieldValue>) {
      rows.emplace(id, "");
    });
    EXPECT_EQ(rows.size(), before.size());
    // A field the entries do not carry needs the objects: each entry, naming none, is passed over.
    std::size_t read = 0;
    q.forEachFields(txn, {"label"}, [&](std::int64_t, std::span<const FieldValue>) { ++read; });
    EXPECT_EQ(read, 0u);
    throw Abort{};
  }), Abort);
  EXPECT_EQ(rowsOf(q, kCarried), before);
}

TEST_F(CarriedFieldsTest, AnExistingFileGainsTheCarriedFieldsAtOpen) {
  std::vector<Item> items = carriedSample();
  // The database is a temporary and closes at the end of this statement, which frees the file for
  // opening it again below.
  openWith("carrying", {})->collection<Item>().putAll(items);
  auto reference = openWith("reference", {});
  reference->collection<Item>().putAll(items);

  std::vector<std::pair<std::size_t, std::size_t>> progress;
  auto carrying = openWith("carrying", kCarried, [&](std::size_t done, std::size_t total) {
    progress.emplace_back(done, total);
  });
  ASSERT_FALSE(progress.empty());
  // The last report has both numbers equal to the count of stored objects, 120 of 120.
  EXPECT_EQ(progress.back(), std::make_pair(items.size(), items.size()));
  expectSameRows(*carrying, *reference, "built at open");
  change(*carrying);
  change(*reference);
  expectSameRows(*carrying, *reference, "changed after the build");

  // Fewer carried fields: built again, and still right.
  carrying.reset();
  // updateAt, active and structureId are no longer carried, so cases that ask for or filter on
  // updateAt or active must now get them from the objects.
  carrying = openWith("carrying", {"price", "status"});
  expectSameRows(*carrying, *reference, "carrying fewer");
}

TEST_F(CarriedFieldsTest, FieldsThatCannotBeCarriedAreRefused) {
  // price is accepted elsewhere, so the second field is what causes the error. A file name of its
  // own keeps one attempt from affecting the next.
  for (const char* field : {"label", "nothing", "tags", "part"}) {
    SCOPED_TRACE(field);
    EXPECT_THROW(openWith(std::string("bad-") + field, {"price", field}), ObjectDbError);
  }
}

}  // namespace
}  // namespace zelvora::objectdb::test
