/*
 * Runs queries over a small fixed set of items, and over random ones, and checks which ids come
 * back and in what order. The fixture opens a database, stores eight items and hands out fresh
 * queries; its ids helper runs each query three ways and demands that they agree before a test
 * compares the result. Later tests check that a query built from another leaves the first
 * unchanged, that bad conditions raise ObjectDbError, and that a fields-only read matches the
 * built records. The last test fills its own database from a seeded generator and recomputes each
 * answer with plain loops and a sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "db_fixture.h"
#include "platform/objectdb/object_db.h"
#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb::test {
namespace {

// A day of January 2024 in UTC, so small integers in the data table order the same way as the
// dates they become.
DateTime day(int d) { return DateTime::utc(2024, 1, d); }

// Eight items with values chosen to tell the conditions apart.
class QueryTest : public DbTest {
 protected:
  // The expected ids in the tests below are worked out by hand from this table, so changing one
  // value can change the answer of several tests.
  void SetUp() override {
    db_ = open();
    coll_ = std::make_unique<Collection<Item>>(db_->collection<Item>());
    // An argument of nullopt leaves that field unset, which is how the null cases come about.
    auto add = [&](std::int64_t id, std::optional<std::int64_t> structure,
                   std::optional<std::string> label, std::optional<std::string> code,
                   std::optional<std::string> status, std::optional<bool> active,
                   std::optional<double> price, std::optional<int> created,
                   std::optional<int> deleted, std::optional<int> updated) {
      Item it;
      it.id = id;
      it.structureId = structure;
      it.label = label;
      it.code = code;
      it.status = status;
      it.active = active;
      it.price = price;
      if (created) it.createAt = day(*created);
      if (deleted) it.deleteAt = day(*deleted);
      if (updated) it.updateAt = day(*updated);
      items_.push_back(it);
    };
    const auto N = std::nullopt;
    add(1, 1, "alpha", "A1", "OPEN", true, 10.0, 1, N, 5);
    // The price is a hair above the 20.0 of item -7, so the two are equal under the default
    // tolerance but distinct with a tolerance of 0 and when sorted.
    add(2, 1, "Beta", "b2", "CLOSED", false, 20.000001, 2, 9, 3);
    add(3, 2, "gamma", N, N, N, N, 3, N, 5);
    // The one item without a structureId. Its label and code differ from those of item 1 only in
    // case.
    add(4, N, "ALPHA", "a1", "OPEN", true, -1.5, N, N, N);
    add(5, 2, N, "E5", "GONE", false, 0.0, 5, N, 8);
    // A negative id, stored after larger ones, shows that default order is by signed id and not by
    // insertion.
    add(-7, 1, "delta", "D7", "CLOSED", N, 20.0, 4, 4, 1);
    // Empty label and code, to be kept apart from the null label of item 5 and the null code of
    // item 3.
    add(8, 1, "", "", "OPEN", true, 3.0, 6, N, 8);
    add(9, 3, "alphabet", "A9", "closed", false, 1e9, 7, N, 2);
    coll_->putAll(items_);
  }

  // Returns the ids in result order, after checking that findIds inside a read transaction gives
  // the same list and that count gives its length. Since windowed queries pass through here too,
  // count has to honour offset and limit.
  std::vector<std::int64_t> ids(const Query<Item>& q) {
    std::vector<std::int64_t> out;
    for (const Item& it : q.findAll()) out.push_back(*it.id);
    EXPECT_EQ(db_->read([&](const Txn& t) { return q.findIds(t); }), out);
    EXPECT_EQ(q.count(), out.size());
    return out;
  }
  Query<Item> q() const { return coll_->query(); }

  std::unique_ptr<ObjectDb> db_;
  std::unique_ptr<Collection<Item>> coll_;
  std::vector<Item> items_;
};

using Ids = std::vector<std::int64_t>;

TEST_F(QueryTest, RepositoryQueriesMeanWhatTheyPromise) {
  // idEqualTo of 0 finds nothing; of a stored id, that record whatever its deleteAt.
  EXPECT_EQ(ids(q().idEqualTo(0)), Ids{});
  // Item 2 has a deleteAt, yet a lookup by id still returns it.
  EXPECT_EQ(ids(q().idEqualTo(2)), Ids{2});
  // Not deleted, of one structure, newest change first (ties by id).
  EXPECT_EQ(ids(q().filter(Filter::isNull("deleteAt"))
                    .filter(Filter::equalTo("structureId", 1))
                    .sortByDesc("updateAt")),
            (Ids{8, 1}));
  // structureId equal to null: the records without one, and no others.
  EXPECT_EQ(ids(q().filter(Filter::equalTo("structureId", std::nullopt))), Ids{4});
  // Texts compare case-sensitively; enumerations by their stored name.
  EXPECT_EQ(ids(q().filter(Filter::equalTo("label", "alpha"))), Ids{1});
  // Item 9 has the status "closed" in lower case and stays out.
  EXPECT_EQ(ids(q().filter(Filter::equalTo("status", "CLOSED"))), (Ids{-7, 2}));
  // A bool equal to false leaves out true and null.
  EXPECT_EQ(ids(q().filter(Filter::equalTo("active", false))), (Ids{2, 5, 9}));
  EXPECT_EQ(ids(q().filter(Filter::equalTo("active", std::nullopt))), (Ids{-7, 3}));
  // A range of dates includes both bounds and never a null date.
  EXPECT_EQ(ids(q().filter(Filter::between("createAt", day(2), day(5)))), (Ids{-7, 2, 3, 5}));
  // Reversed bounds describe an empty range and give no results; they are not swapped and raise no
  // error.
  EXPECT_EQ(ids(q().filter(Filter::between("createAt", day(5), day(2)))), Ids{});
  // The same instant in local time selects the same records.
  EXPECT_EQ(ids(q().filter(Filter::between("createAt", day(2).toLocal(), day(5).toLocal()))),
            (Ids{-7, 2, 3, 5}));
  // Two statuses joined by OR inside a group ANDed with the rest.
  EXPECT_EQ(ids(q().filter(Filter::equalTo("structureId", 1))
                    .filter(Filter::anyOf(
                        {Filter::equalTo("status", "OPEN"), Filter::equalTo("status", "CLOSED")}))),
            (Ids{-7, 1, 2, 8}));
}

// Several id clauses on one query add up as a union, and each id comes out once, in ascending
// order. With {9, 1, 1, 4} and the range 3 to 4, the repeated 1 and the shared 4 appear once,
// giving 1, 3, 4, 9. A filter, by contrast, narrows what the clauses select. Exclusive bounds at
// the smallest and largest 64-bit values must give nothing instead of wrapping round.
TEST_F(QueryTest, IdWhereClauses) {
  const struct {
    const char* what;
    Query<Item> query;
    Ids expected;
  } cases[] = {
      {"between, both included", q().idBetween(-7, 3), {-7, 1, 2, 3}},
      {"between, both excluded", q().idBetween(-7, 3, false, false), {1, 2}},
      {"greater than", q().idGreaterThan(5), {8, 9}},
      {"greater or equal", q().idGreaterThan(5, true), {5, 8, 9}},
      {"less than", q().idLessThan(1), {-7}},
      {"less than the smallest id", q().idLessThan(std::numeric_limits<std::int64_t>::min()), {}},
      {"greater than the largest id",
       q().idGreaterThan(std::numeric_limits<std::int64_t>::max()),
       {}},
      {"any of, overlapping", q().idAnyOf({9, 1, 1, 4}).idBetween(3, 4), {1, 3, 4, 9}},
      {"with a filter", q().idBetween(1, 9).filter(Filter::equalTo("structureId", 2)), {3, 5}},
  };
  for (const auto& c : cases) {
    // The case name is printed on failure, since all cases share this one check.
    EXPECT_EQ(ids(c.query), c.expected) << c.what;
  }
}

TEST_F(QueryTest, IndexWhereClauses) {
  EXPECT_EQ(ids(q().indexEqualTo("structureId", 1)), (Ids{-7, 1, 2, 8}));
  EXPECT_EQ(ids(q().indexEqualTo("structureId", std::nullopt)), Ids{4});
  // Results follow the index: structure 2 gives 3 and 5, then structure 3 gives 9, with ids
  // ascending inside one value.
  EXPECT_EQ(ids(q().indexBetween("structureId", 2, 3)), (Ids{3, 5, 9}));
  EXPECT_EQ(ids(q().indexBetween("structureId", 1, 3, false, true)), (Ids{3, 5, 9}));
  // Values are visited in the order given and a repeated one is ignored, so structure 3 gives 9
  // first, then structure 2 gives 3 and 5.
  EXPECT_EQ(ids(q().indexAnyOf("structureId", {3, 2, 3})), (Ids{9, 3, 5}));
  EXPECT_EQ(ids(q().indexEqualTo("code", "a1")), Ids{4});  // hash, case-sensitive
  EXPECT_EQ(ids(q().indexEqualTo("code", "")), Ids{8});
  EXPECT_EQ(ids(q().indexEqualTo("code", std::nullopt)), Ids{3});
  EXPECT_EQ(ids(q().indexEqualTo("structureId", 1).filter(Filter::isNotNull("deleteAt"))),
            (Ids{-7, 2}));
  // An index clause and an id clause also form a union. The result is in id order here, not clause
  // order, which would have put 1 last.
  EXPECT_EQ(ids(q().indexEqualTo("structureId", 2).idEqualTo(1)), (Ids{1, 3, 5}));
  // The index on code is a hash, which has no key order to walk, so a range over it is an error.
  EXPECT_THROW(q().indexBetween("code", "a", "b").count(), ObjectDbError);
  EXPECT_THROW(q().indexEqualTo("nope", 1).count(), ObjectDbError);
}

// Each case runs as a filter without a where clause, so results come in id order. Null counts as
// lower than any value: "less than 2" on structureId includes item 4, and "greater than 1" does
// not. Negation keeps nulls as well, so item 4 is also among those whose structureId is not 1.
// Text ranges compare case-sensitively, and capitals sort before small letters, so "Beta" and
// "ALPHA" fall outside "alpha" to "beta". An OR group with no members matches nothing.
TEST_F(QueryTest, FilterConditions) {
  const struct {
    const char* what;
    Filter filter;
    Ids expected;
  } cases[] = {
      {"greater than", Filter::greaterThan("structureId", 1), {3, 5, 9}},
      {"less than (null is lowest)", Filter::lessThan("structureId", 2), {-7, 1, 2, 4, 8}},
      {"double within the tolerance", Filter::equalTo("price", 20.0), {-7, 2}},
      {"double with no tolerance", Filter::equalTo("price", 20.0, true, 0), {-7}},
      {"double from an integer", Filter::equalTo("price", 3), {8}},
      {"double between", Filter::between("price", 0.0, 10.0), {1, 5, 8}},
      {"double excluded bound", Filter::between("price", 0.0, 10.0, false, false), {8}},
      {"double null", Filter::isNull("price"), {3}},
      {"text range", Filter::between("label", "alpha", "beta"), {1, 9}},
      {"text ignoring case", Filter::equalTo("label", "ALPHA", false), {1, 4}},
      {"starts with", Filter::startsWith("label", "alpha"), {1, 9}},
      {"starts with, any case", Filter::startsWith("label", "Alpha", false), {1, 4, 9}},
      {"ends with", Filter::endsWith("label", "ta"), {-7, 2}},
      {"contains", Filter::contains("label", "mm"), {3}},
      {"empty text is not null", Filter::equalTo("label", ""), {8}},
      {"null text", Filter::isNull("label"), {5}},
      {"not", Filter::negate(Filter::equalTo("structureId", 1)), {3, 4, 5, 9}},
      {"a stored name that is no constant", Filter::equalTo("status", "GONE"), {5}},
      {"lists and objects have null conditions", Filter::isNotNull("tags"), {}},
      {"nested groups",
       Filter::allOf(
           {Filter::anyOf({Filter::equalTo("structureId", 2), Filter::equalTo("active", true)}),
            Filter::isNull("deleteAt")}),
       {1, 3, 4, 5, 8}},
      {"empty OR group", Filter::anyOf({}), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(q().filter(c.filter)), c.expected) << c.what;
  }
}

TEST_F(QueryTest, SortsAndWindows) {
  EXPECT_EQ(ids(q().sortBy("updateAt")), (Ids{4, -7, 9, 2, 1, 3, 5, 8}));  // null first
  // Descending order reverses the dates but not the tie-break: 5 and 8 share day 8 and still come
  // in ascending id order.
  EXPECT_EQ(ids(q().sortByDesc("updateAt")), (Ids{5, 8, 1, 3, 2, 9, -7, 4}));
  // Sorting takes no account of the equality tolerance: item 2 at 20.000001 comes before item -7
  // at 20.0, though a tie would have put -7 first. Item 3 has a null price and so ends its
  // structure when descending.
  EXPECT_EQ(ids(q().sortBy("structureId").sortByDesc("price")), (Ids{4, 2, -7, 1, 8, 5, 3, 9}));
  // The first key folds case, so "alpha" and "ALPHA" tie, and the second key, case-sensitive and
  // descending, puts "alpha" first. Null comes before the empty text.
  EXPECT_EQ(ids(q().sortBy("label", false).sortByDesc("label")), (Ids{5, 8, 1, 4, 9, 2, -7, 3}));
  // The window is cut after sorting: from 5, 8, 1, 3, 2, 9, -7, 4 it skips two and takes three.
  EXPECT_EQ(ids(q().sortByDesc("updateAt").offset(2).limit(3)), (Ids{1, 3, 2}));
  EXPECT_EQ(ids(q().offset(6)), (Ids{8, 9}));
  EXPECT_EQ(ids(q().limit(2)), (Ids{-7, 1}));
  // An offset past the end gives an empty result, not an error.
  EXPECT_EQ(ids(q().offset(20)), Ids{});
  EXPECT_EQ(q().sortByDesc("price").findFirst()->id, 9);
  EXPECT_FALSE(q().idEqualTo(0).findFirst());
}

TEST_F(QueryTest, DeleteAllRemovesOnlyTheMatches) {
  EXPECT_EQ(q().filter(Filter::isNotNull("deleteAt")).deleteAll(), 2u);
  EXPECT_EQ(coll_->count(), 6u);
  // Items -7 and 2 belonged to structure 1, so this also checks that deletion removed their index
  // entries.
  EXPECT_EQ(ids(q().indexEqualTo("structureId", 1)), (Ids{1, 8}));
}

TEST_F(QueryTest, QueriesAreValues) {
  // Four items have structure 1, and two of these have no deleteAt. The counts below would drift
  // if a derived query wrote into the plan of its base.
  const Query<Item> base = q().filter(Filter::equalTo("structureId", 1));
  const Query<Item> narrower = base.filter(Filter::isNull("deleteAt"));
  const Query<Item> sorted = base.sortByDesc("updateAt");
  EXPECT_EQ(base.count(), 4u);
  EXPECT_EQ(narrower.count(), 2u);
  EXPECT_TRUE(base.plan().sort.empty());
  EXPECT_EQ(sorted.plan().sort.size(), 1u);

  // A chain on a temporary moves its plan along and asks the same as the
  // steps taken from a query that stays; the one that stays keeps its own.
  const Query<Item> stepped = base.filter(Filter::isNull("deleteAt")).sortByDesc("updateAt").limit(2);
  const Query<Item> chained = q().filter(Filter::equalTo("structureId", 1))
                                  .filter(Filter::isNull("deleteAt"))
                                  .sortByDesc("updateAt")
                                  .limit(2);
  EXPECT_EQ(ids(chained), ids(stepped));
  EXPECT_EQ(ids(chained), (Ids{8, 1}));
  EXPECT_EQ(base.count(), 4u);
  // The base still holds its single condition after three queries were derived from it.
  EXPECT_EQ(base.plan().filter.children().size(), 1u);
  EXPECT_EQ(ids(q().idAnyOf({3, 9}).idEqualTo(-7)), (Ids{-7, 3, 9}));

  // A single condition given another, kept or moved: one AND group of both, in order.
  const Filter single = Filter::isNull("deleteAt");
  // The first element calls andAlso on a named const filter, the second on a temporary, so both
  // ways of combining are held to the same result.
  for (const Filter& both : {single.andAlso(Filter::equalTo("structureId", 1)),
                             Filter::isNull("deleteAt").andAlso(Filter::equalTo("structureId", 1))}) {
    // These two are assertions that stop the test, because the lines after them index into the
    // children.
    ASSERT_EQ(both.op(), Filter::Op::And);
    ASSERT_EQ(both.children().size(), 2u);
    EXPECT_EQ(both.children()[0].op(), Filter::Op::IsNull);
    EXPECT_EQ(both.children()[1].property(), "structureId");
  }
  // Combining built a new filter and left the named one a plain condition.
  EXPECT_EQ(single.op(), Filter::Op::IsNull);
  EXPECT_EQ(ids(q().filter(Filter::isNull("deleteAt").andAlso(Filter::equalTo("structureId", 1)))),
            (Ids{1, 8}));
}

TEST_F(QueryTest, BadConditionsFailWhenRun) {
  try {
    q().filter(Filter::equalTo("nope", 1)).findAll();
    // Reached only if the query did not throw; without it a missing error would pass unnoticed.
    FAIL();
  } catch (const ObjectDbError& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown property \"nope\"");
  }
  EXPECT_THROW(q().sortBy("missing").findAll(), ObjectDbError);
  EXPECT_THROW(q().filter(Filter::equalTo("structureId", "text")).count(), ObjectDbError);
  // A list property accepts null conditions, as the isNotNull case on tags shows, but not a
  // comparison with a value.
  EXPECT_THROW(q().filter(Filter::equalTo("tags", "x")).count(), ObjectDbError);
  // Count raises the error for a bad sort property too, although order has no effect on a count.
  EXPECT_THROW(q().sortBy("tags").count(), ObjectDbError);
}

// Random data and queries against a plain evaluation of the same conditions:
// index use, null handling, sort order and windows must agree.
// A fields-only read gives, for the same results in the same order, the
// values the built records hold; null stays null.
TEST_F(QueryTest, FieldsOnlyReadsGiveTheRecordsValues) {
  // These four items cover both sides of null: active is null for -7 and deleteAt for 1 and 8,
  // while the label of 8 is empty but not null.
  const Query<Item> query = q().filter(Filter::equalTo("structureId", 1)).sortByDesc("price");
  const std::vector<Item> records = query.findAll();
  // This local hides the ids helper of the fixture for the rest of the test.
  std::vector<std::int64_t> ids;
  std::size_t row = 0;
  query.forEachFields({"price", "active", "label", "createAt", "deleteAt"},
                      [&](std::int64_t id, std::span<const FieldValue> v) {
                        ASSERT_EQ(v.size(), 5u);
                        // Guards the indexing below. A failed assertion inside a lambda leaves
                        // only that call, so later rows would still be visited.
                        ASSERT_LT(row, records.size());
                        const Item& it = records[row++];
                        ids.push_back(id);
                        EXPECT_EQ(v[0].isNull(), !it.price);
                        // A null field has to read as the zero value of its type, so null can be
                        // told from a real 0 only through isNull.
                        EXPECT_EQ(v[0].number(), it.price.value_or(0));
                        EXPECT_EQ(v[1].isNull(), !it.active);
                        EXPECT_EQ(v[1].b, it.active.value_or(false));
                        EXPECT_EQ(v[2].isNull(), !it.label);
                        EXPECT_EQ(v[2].text, it.label.value_or(""));
                        // Dates arrive as whole microseconds since the epoch.
                        EXPECT_EQ(v[3].i, it.createAt ? it.createAt->microsecondsSinceEpoch() : 0);
                        EXPECT_EQ(v[4].isNull(), !it.deleteAt);
                      });
  // Also catches missing rows, which the checks inside the callback would not notice.
  EXPECT_EQ(ids, (Ids{2, -7, 1, 8}));
  EXPECT_THROW(q().forEachFields({"nothing"}, [](std::int64_t, std::span<const FieldValue>) {}),
               ObjectDbError);
  EXPECT_THROW(q().forEachFields({"tags"}, [](std::int64_t, std::span<const FieldValue>) {}),
               ObjectDbError);
}

TEST_F(DbTest, QueriesAgreeWithAPlainEvaluation) {
  auto db = open();
  auto coll = db->collection<Item>();
  // A fixed seed makes the data and the queries repeat from run to run, so a failing round can be
  // reproduced.
  std::mt19937_64 rng(7);
  // Gives 0 to n - 1, so n must be positive. Used as a condition, pick(5) is true about four times
  // in five.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  std::vector<Item> items;
  for (int i = 0; i < 400; ++i) {
    Item it;
    // Ids range from -1000 to 999; with 400 draws, repeated ids are likely, which exercises
    // overwriting in putAll.
    it.id = std::int64_t(pick(2000)) - 1000;
    if (pick(5)) it.structureId = pick(6);
    if (pick(4)) it.updateAt = day(1 + pick(20));
    if (pick(3) == 0) it.deleteAt = day(1 + pick(20));
    if (pick(4)) it.label = std::string(1, char('a' + pick(4))) + (pick(2) ? "X" : "x");
    if (pick(3)) it.active = pick(2) == 1;
    items.push_back(it);
  }
  coll.putAll(items);
  // The plain evaluation works on what was stored, so overwritten items don't count as candidates.
  std::vector<Item> stored = coll.getAll();  // the last put of an id wins

  for (int round = 0; round < 200; ++round) {
    // About one round in seven asks for a null structureId. The marker kNullLong stands for null
    // on the plain side and becomes an empty QueryValue for the query.
    const std::int64_t s = pick(7) == 6 ? kNullLong : pick(6);
    const bool withDeleted = pick(2);
    // The searched label is always lower case, so the plain check can compare it directly with a
    // folded stored label: "bx" matches "bX" only when case is ignored.
    const std::string label = std::string(1, char('a' + pick(4))) + "x";
    const bool labelCase = pick(2);
    // Kind 0 adds no sort and so checks the default order by id.
    const int sortKind = pick(4);
    // The limit is at least 1, so an empty window can come only from an offset at or past the last
    // match.
    const std::size_t offset = std::size_t(pick(5)), limit = std::size_t(1 + pick(30));

    Query<Item> query = coll.query();
    const QueryValue sv = s == kNullLong ? QueryValue() : QueryValue(s);
    query = query.filter(Filter::equalTo("structureId", sv));
    if (!withDeleted) query = query.filter(Filter::isNull("deleteAt"));
    query = query.filter(Filter::anyOf(
        {Filter::equalTo("label", label, labelCase), Filter::equalTo("active", true)}));
    if (sortKind == 1) query = query.sortByDesc("updateAt");
    if (sortKind == 2) query = query.sortBy("label", false).sortByDesc("active");
    if (sortKind == 3) query = query.sortBy("updateAt").sortBy("label");
    query = query.offset(offset).limit(limit);

    std::vector<const Item*> want;
    for (const Item& it : stored) {
      if (it.structureId.value_or(kNullLong) != s) continue;
      if (!withDeleted && it.deleteAt) continue;
      const bool labelOk =
          it.label && (labelCase ? *it.label == label : utf8::folded(*it.label) == label);
      // Comparing an empty optional with true counts as unequal, so a null active fails this half
      // of the OR like false does.
      if (!labelOk && it.active != true) continue;
      want.push_back(&it);
    }
    auto key = [&](const Item* it) {
      // Null dates come first in ascending order only because the marker sorts below real dates.
      const std::int64_t u = it->updateAt ? it->updateAt->microsecondsSinceEpoch() : kNullLong;
      const std::string l = it->label ? utf8::folded(*it->label) : "";
      // Null, false and true become 0, 1 and 2, so descending order gives true, false, null.
      const int a = it->active ? (*it->active ? 2 : 1) : 0;
      return std::make_tuple(u, it->label.has_value(), l, a);
    };
    std::stable_sort(want.begin(), want.end(), [&](const Item* x, const Item* y) {
      auto [ux, hx, lx, ax] = key(x);
      auto [uy, hy, ly, ay] = key(y);
      if (sortKind == 1 && ux != uy) return ux > uy;
      if (sortKind == 2) {
        // The item without a label comes first; comparing texts alone would make null equal to an
        // empty label.
        if (hx != hy) return !hx;
        if (lx != ly) return lx < ly;
        if (ax != ay) return ax > ay;
      }
      if (sortKind == 3) {
        if (ux != uy) return ux < uy;
        if (hx != hy) return !hx;
        // This sort is case-sensitive and so needs the raw labels: "aX" comes before "ax", whereas
        // the folded key of kind 2 makes them tie.
        const std::string rx = x->label.value_or(""), ry = y->label.value_or("");
        if (rx != ry) return rx < ry;
      }
      // Stored ids are unique, so this last step leaves no ties and exactly one order is right.
      return *x->id < *y->id;
    });
    Ids expected;
    // Applies the window after sorting; an offset beyond the matches leaves the expected list
    // empty.
    for (std::size_t i = offset; i < want.size() && expected.size() < limit; ++i) {
      expected.push_back(*want[i]->id);
    }
    Ids got;
    for (const Item& it : query.findAll()) got.push_back(*it.id);
    // Stops at the first round that disagrees and prints its number.
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace zelvora::objectdb::test
