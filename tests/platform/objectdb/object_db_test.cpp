#include "platform/objectdb/object_db.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "db_fixture.h"
#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb::test {
namespace {

Item fullItem(std::int64_t id) {
  Item it = makeItem(id, 7, "Étiquette 😀");
  it.active = false;
  it.code = "C-" + std::to_string(id);
  it.createAt = DateTime::utc(2024, 1, 2, 3, 4, 5, 6, 7);
  it.price = 12.5;
  it.status = "OPEN";
  it.tags = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "", "ç"});
  it.values =
      std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{1, -2, kNullLong});
  it.part = std::make_shared<Part>(Part{"roue", 4, nullptr});
  it.parts = std::make_shared<std::vector<std::shared_ptr<Part>>>();
  it.parts->push_back(std::make_shared<Part>(
      Part{"a", std::nullopt, std::make_shared<std::vector<std::string>>(1, "note")}));
  it.parts->push_back(std::make_shared<Part>(Part{}));
  return it;
}

TEST(ObjectDbIds, SchemaAndIndexIdsAreTheHashOfTheirNames) {
  EXPECT_EQ(schemaId("Client"), 1578245643436550370);
  EXPECT_EQ(schemaId("structureId"), 6204730021891567339);
  EXPECT_EQ(unknownPropertyError(25).what(), std::string("Unknown property with id 25"));
}

TEST_F(DbTest, RecordsRoundTripAndSurviveReopening) {
  std::vector<Item> items = {fullItem(5), fullItem(-3), makeItem(kAutoIncrement, 1, "auto")};
  {
    auto db = open();
    auto items_ = db->collection<Item>("Item");
    const auto ids = items_.putAll(items);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], -3);
    EXPECT_EQ(ids[2], 6);
    EXPECT_EQ(items[2].id, 6);  // attached
    EXPECT_EQ(items_.count(), 3u);
    EXPECT_GT(items_.sizeInBytes(), 0u);
  }
  auto db = open();
  auto coll = db->collection<Item>();
  for (const Item& it : items) {
    auto got = coll.get(*it.id);
    ASSERT_TRUE(got);
    EXPECT_TRUE(*got == it) << *it.id;
  }
  EXPECT_FALSE(coll.get(1234));
  // Numeric id order, negative ids first.
  std::vector<std::int64_t> order;
  for (const Item& it : coll.getAll()) order.push_back(*it.id);
  EXPECT_EQ(order, (std::vector<std::int64_t>{-3, 5, 6}));

  // A null element of an object list reads back as an empty object.
  EXPECT_TRUE(*(*coll.get(5)->parts)[1] == Part{});

  // One property through the codec's deserializeProp.
  ReadTxn txn = db->beginRead();
  auto label = coll.readProperty(txn, 5, "label");
  ASSERT_TRUE(label);
  EXPECT_EQ(std::any_cast<std::optional<std::string>>(*label), "Étiquette 😀");
  EXPECT_THROW(coll.readProperty(txn, 5, "nope"), ObjectDbError);
}

TEST_F(DbTest, AutoIncrementGivesTheNextIdNeverZeroAndNeverReusesOne) {
  auto db = open();
  auto coll = db->collection<Item>();
  Item neg = makeItem(-5, 1, "neg");
  coll.put(neg);
  Item a = makeItem(kAutoIncrement, 1, "a");
  EXPECT_EQ(coll.put(a), 1);

  Item high = makeItem(100, 1, "high");
  coll.put(high);
  std::vector<Item> batch = {makeItem(kAutoIncrement, 1, "b"), makeItem(150, 1, "c"),
                             makeItem(kAutoIncrement, 1, "d")};
  EXPECT_EQ(coll.putAll(batch), (std::vector<std::int64_t>{101, 150, 151}));

  EXPECT_TRUE(coll.remove(151));
  Item e = makeItem(kAutoIncrement, 1, "e");
  EXPECT_EQ(coll.put(e), 152);
}

TEST_F(DbTest, PutReplacesByIdAndKeepsIndexesCurrent) {
  auto db = open();
  auto coll = db->collection<Item>();
  Item it = makeItem(1, 10, "first");
  it.code = "X";
  coll.put(it);
  it.structureId = 20;
  it.label = "second";
  coll.put(it);
  EXPECT_EQ(coll.count(), 1u);
  EXPECT_EQ(coll.get(1)->label, "second");
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 10).count(), 0u);
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 20).count(), 1u);
  EXPECT_EQ(coll.query().indexEqualTo("code", "X").count(), 1u);
  EXPECT_TRUE(coll.remove(1));
  EXPECT_FALSE(coll.remove(1));
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 20).count(), 0u);
  EXPECT_EQ(coll.query().indexEqualTo("code", "X").count(), 0u);
}

// A pull stores the records it receives, most of them as they are stored:
// equal bytes write no page, so the file keeps its size.
TEST_F(DbTest, PuttingEqualRecordsAgainLeavesTheFileAsItIs) {
  auto db = open();
  auto coll = db->collection<Item>();
  std::vector<Item> items;
  for (int i = 1; i <= 3000; ++i) items.push_back(makeItem(i, 10 + i % 3, "item " + std::to_string(i)));
  coll.putAll(items);
  const auto file = dir_.path() / "test.mdb";
  const auto first = std::filesystem::file_size(file);
  for (int round = 0; round < 10; ++round) coll.putAll(items);
  EXPECT_EQ(std::filesystem::file_size(file), first);

  items[4].structureId = 99;  // a changed record among them is still written
  coll.putAll(items);
  EXPECT_EQ(coll.get(5)->structureId, 99);
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 99).count(), 1u);
  EXPECT_EQ(coll.count(), items.size());
}

TEST_F(DbTest, TransactionsStoreOnlyWhatIsCommitted) {
  auto db = open();
  auto coll = db->collection<Item>();
  {
    WriteTxn txn = db->beginWrite();
    Item it = makeItem(1, 1, "aborted");
    coll.put(txn, it);
    EXPECT_EQ(coll.get(txn, 1)->label, "aborted");  // visible inside
    // Reads without a transaction join the open write transaction.
    EXPECT_EQ(coll.count(), 1u);
    EXPECT_THROW(db->beginWrite(), ObjectDbError);
  }  // aborted
  EXPECT_EQ(coll.count(), 0u);

  ReadTxn before = db->beginRead();
  {
    WriteTxn txn = db->beginWrite();
    Item it = makeItem(2, 1, "kept");
    coll.put(txn, it);
    txn.commit();
  }
  EXPECT_EQ(coll.count(before), 0u);  // a snapshot
  before.close();
  EXPECT_EQ(coll.count(), 1u);

  // Ended reads leave their handle to later ones, which see the latest commit.
  ReadTxn a = db->beginRead();
  ReadTxn b = db->beginRead();
  a.close();
  b.close();
  Item third = makeItem(3, 1, "later");
  coll.put(third);
  EXPECT_EQ(coll.count(), 2u);
  EXPECT_EQ(db->read([&](const Txn& t) { return coll.get(t, 3)->label; }), "later");

  // A part committed on the way stays, told to the listeners; what follows
  // it is stored only when committed in turn.
  std::vector<std::size_t> told;
  const auto key = db->addCommitListener(
      [&](const Changes& changes) {
        std::size_t ids = 0;
        for (const auto& [collection, changed] : changes.ids) ids += changed.size();
        told.push_back(ids);
      });
  {
    WriteTxn txn = db->beginWrite();
    Item fourth = makeItem(4, 1, "part");
    coll.put(txn, fourth);
    txn.commitAndContinue();
    EXPECT_EQ(db->activeWrite(), &txn);
    EXPECT_THROW(db->beginWrite(), ObjectDbError);
    Item fifth = makeItem(5, 1, "dropped");
    coll.put(txn, fifth);
  }  // aborted
  db->removeCommitListener(key);
  EXPECT_EQ(coll.count(), 3u);
  EXPECT_TRUE(coll.get(4).has_value());
  EXPECT_FALSE(coll.get(5).has_value());
  EXPECT_EQ(told, std::vector<std::size_t>{1});
}

TEST_F(DbTest, FailingWritesStoreNothing) {
  auto db = open();
  auto coll = db->collection<Item>();
  std::vector<Item> seed = {fullItem(1), fullItem(2)};
  coll.putAll(seed);
  const std::size_t count = coll.count();
  const std::uint64_t bytes = coll.sizeInBytes();

  Item failing = makeItem(10, 1, "codec");
  failing.failOnWrite = true;
  Item lying = makeItem(11, 1, std::string(300, 'x'));
  lying.underestimate = true;
  Item huge = makeItem(12, 1, std::string(std::size_t(1) << 24, 'h'));
  Item dup = makeItem(13, 1, "dup");
  dup.code = "C-1";  // held by item 1 in a unique index

  for (Item* bad : {&failing, &lying, &dup}) {
    SCOPED_TRACE(bad->label->substr(0, 10));
    {
      WriteTxn txn = db->beginWrite();
      Item ok = makeItem(20, 1, "stored before the failure");
      coll.put(txn, ok);
      std::vector<Item*> batch = {&ok, bad};
      EXPECT_ANY_THROW(coll.putAll(txn, batch));
      EXPECT_TRUE(txn.failed());
      EXPECT_THROW(txn.commit(), ObjectDbError);
    }
    std::vector<Item> batch = {makeItem(21, 1, "auto-commit"), *bad};
    EXPECT_ANY_THROW(coll.putAll(batch));
    EXPECT_EQ(coll.count(), count);
    EXPECT_EQ(coll.sizeInBytes(), bytes);
    EXPECT_FALSE(coll.get(20));
    EXPECT_FALSE(coll.get(21));
  }
  EXPECT_THROW(coll.put(dup), UniqueViolation);

  // A record past the format's limits is refused before anything is written:
  // the transaction goes on, and the others of its write are stored.
  {
    WriteTxn txn = db->beginWrite();
    Item ok = makeItem(20, 1, "stored beside the refused one");
    std::vector<Item*> batch = {&ok, &huge};
    EXPECT_THROW(coll.putAll(txn, batch), LimitError);
    EXPECT_FALSE(txn.failed());
    coll.put(txn, ok);
    txn.commit();
  }
  EXPECT_EQ(coll.count(), count + 1);
  EXPECT_TRUE(coll.get(20));
  EXPECT_FALSE(coll.get(12));
  std::vector<Item> batch = {makeItem(21, 1, "auto-commit"), huge};
  EXPECT_THROW(coll.putAll(batch), LimitError);
  EXPECT_FALSE(coll.get(21));
}

TEST_F(DbTest, UniqueIndexIgnoresNullsAndTheRecordItself) {
  auto db = open();
  auto coll = db->collection<Item>();
  std::vector<Item> nulls = {makeItem(1, 1, "a"), makeItem(2, 1, "b")};  // code null
  coll.putAll(nulls);
  Item it = makeItem(3, 1, "c");
  it.code = "Z";
  coll.put(it);
  coll.put(it);  // the same record again
  Item other = makeItem(4, 1, "d");
  other.code = "z";  // the index is case-sensitive
  coll.put(other);
  EXPECT_EQ(coll.count(), 4u);

  // A batch that gives the value to one record and takes it from another.
  it.code = "moved";
  other.code = "Z";
  std::vector<Item*> swap = {&it, &other};
  coll.putAll(swap);
  EXPECT_EQ(coll.query().indexEqualTo("code", "Z").findFirst()->id, 4);
}

TEST_F(DbTest, ReplacingUniqueIndexRemovesTheHolder) {
  ItemSchemaOptions o;
  o.indexes = {{"code", "code", IndexType::Value, true, false, true}};
  auto db = open(o);
  auto coll = db->collection<Item>();
  Item a = makeItem(1, 1, "a");
  a.code = "Same";
  coll.put(a);
  Item b = makeItem(2, 1, "b");
  b.code = "SAME";  // case-insensitive index
  coll.put(b);
  EXPECT_FALSE(coll.get(1));
  EXPECT_EQ(coll.query().indexEqualTo("code", "same").findFirst()->id, 2);
}

TEST_F(DbTest, LayoutGrowsWithoutMovingSlots) {
  std::vector<std::uint32_t> before;
  {
    ItemSchemaOptions v1;
    v1.only = {"hashCode", "label", "structureId"};
    v1.indexes = {{"structureId", "structureId"}};
    auto db = open(v1);
    auto coll = db->collection<Item>();
    Item old = makeItem(1, 5, "old");
    coll.put(old);
    for (const char* name : {"hashCode", "label", "structureId"}) {
      before.push_back(coll.core().property(name)->slot);
    }
  }
  {
    auto db = open();  // every property
    auto coll = db->collection<Item>();
    for (std::size_t i = 0; const char* name : {"hashCode", "label", "structureId"}) {
      EXPECT_EQ(coll.core().property(name)->slot, before[i++]) << name;
    }
    auto old = coll.get(1);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->label, "old");
    EXPECT_EQ(old->structureId, 5);
    EXPECT_FALSE(old->price);
    EXPECT_FALSE(old->tags);
    EXPECT_FALSE(old->part);
    EXPECT_EQ(coll.query().filter(Filter::isNull("price")).count(), 1u);
    Item fresh = fullItem(2);
    coll.put(fresh);
    EXPECT_TRUE(*coll.get(2) == fresh);
  }
  // Reopening with the same schema changes nothing; with an older one, the
  // removed properties keep their slots.
  ItemSchemaOptions v1;
  v1.only = {"hashCode", "label", "structureId"};
  v1.indexes = {{"structureId", "structureId"}};
  auto db = open(v1);
  auto coll = db->collection<Item>();
  EXPECT_EQ(coll.core().property("structureId")->slot, before[2]);
  EXPECT_EQ(coll.get(2)->label, fullItem(2).label);
}

TEST_F(DbTest, PropertyWhoseTypeChangesGetsANewSlot) {
  std::uint32_t oldSlot;
  {
    auto db = open();
    auto coll = db->collection<Item>();
    Item it = makeItem(1, 5, "old");
    it.price = 9.5;
    coll.put(it);
    oldSlot = coll.core().property("price")->slot;
  }
  CollectionSchema changed = itemSchema();
  // price now a long: same name, another type.
  auto& props = changed.properties;
  std::find_if(props.begin(), props.end(), [](auto& p) { return p.name == "price"; })->type =
      StoredType::Long;
  auto db = open(std::vector<CollectionSchema>{changed});
  const PropertyLayout* price = db->collectionCore("Item").property("price");
  EXPECT_NE(price->slot, oldSlot);
  ReadTxn txn = db->beginRead();
  auto bytes = db->collectionCore("Item").getBytes(txn, 1);
  EXPECT_EQ(RecordReader(*bytes).readLong(price->slot), std::nullopt);
}

TEST_F(DbTest, EmbeddedTypeHasOneTableForTheDatabase) {
  ItemSchemaOptions a, b;
  b.collection = "Other";
  b.indexes = {};
  auto db = open(std::vector<CollectionSchema>{itemSchema(a), itemSchema(b)});
  EXPECT_EQ(db->embeddedOffsets().size(), 1u);
  auto other = db->collection<Item>("Other");
  Item it = fullItem(1);
  other.put(it);
  EXPECT_TRUE(*other.get(1) == it);
  db.reset();

  CollectionSchema c = itemSchema(b);
  c.embeddedSchemas[0].properties.pop_back();
  EXPECT_THROW(open(std::vector<CollectionSchema>{itemSchema(a), c}), ObjectDbError);
}

TEST_F(DbTest, SchemasAndAccessorsAreChecked) {
  CollectionSchema unsorted = itemSchema();
  std::swap(unsorted.properties[0], unsorted.properties[1]);
  EXPECT_THROW(open(std::vector<CollectionSchema>{unsorted}), ObjectDbError);

  CollectionSchema badIndex = itemSchema();
  badIndex.indexes.push_back({"tags", "tags"});
  EXPECT_THROW(open(std::vector<CollectionSchema>{badIndex}), ObjectDbError);

  CollectionSchema badId = itemSchema();
  badId.id = 42;
  EXPECT_THROW(open(std::vector<CollectionSchema>{badId}), ObjectDbError);

  CollectionSchema wide = itemSchema();
  for (int i = 0; i < 8200; ++i) {
    wide.properties.push_back({"zz" + std::to_string(100000 + i), StoredType::Long});
  }
  EXPECT_THROW(open(std::vector<CollectionSchema>{wide}), LimitError);

  auto db = open();
  EXPECT_EQ(db->collection<Item>().name(), "Item");
  EXPECT_THROW(db->collection<Item>("Client"), ObjectDbError);
  EXPECT_THROW(db->collection<int>("Item"), ObjectDbError);
}

TEST_F(DbTest, IndexesAreBuiltForExistingObjectsAndDroppedWhenGone) {
  ItemSchemaOptions none;
  none.indexes = {};
  {
    auto db = open(none);
    std::vector<Item> items = {makeItem(1, 3, "a"), makeItem(2, 4, "b"), makeItem(3, 3, "a")};
    db->collection<Item>().putAll(items);
  }
  ItemSchemaOptions byLabel;
  byLabel.indexes = {{"structureId", "structureId"}, {"label", "label", IndexType::Value, true}};
  EXPECT_THROW(open(byLabel), UniqueViolation);  // two objects hold "a"

  byLabel.indexes[1].unique = false;
  {
    auto db = open(byLabel);
    auto coll = db->collection<Item>();
    auto ids = db->read(
        [&](const Txn& t) { return coll.query().indexEqualTo("structureId", 3).findIds(t); });
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(coll.query().indexEqualTo("label", "b").count(), 1u);
  }
  auto db = open(none);
  EXPECT_THROW(db->collection<Item>().query().indexEqualTo("label", "b").count(), ObjectDbError);
}

TEST_F(DbTest, ClearEmptiesCollectionsAndIndexes) {
  auto db = open(std::vector<CollectionSchema>{itemSchema(), itemSchema({"Other", {}, {}})});
  auto coll = db->collection<Item>("Item");
  auto other = db->collection<Item>("Other");
  std::vector<Item> items = {fullItem(1), fullItem(2)};
  coll.putAll(items);
  other.putAll(items);
  coll.clear();
  EXPECT_EQ(coll.count(), 0u);
  EXPECT_EQ(other.count(), 2u);
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 7).count(), 0u);
  coll.putAll(items);  // the unique codes are free again
  db->write([&](WriteTxn& txn) { db->clearAll(txn); });
  EXPECT_EQ(db->read([&](const Txn& txn) { return coll.count(txn) + other.count(txn); }), 0u);
}

TEST_F(DbTest, CloseAbortsOpenTransactions) {
  auto db = open();
  auto coll = db->collection<Item>();
  WriteTxn txn = db->beginWrite();
  Item it = makeItem(1, 1, "x");
  coll.put(txn, it);
  db->close();
  EXPECT_FALSE(txn.isOpen());
  EXPECT_THROW(coll.count(), ObjectDbError);
  db.reset();
  EXPECT_EQ(open()->collection<Item>().count(), 0u);
}

}  // namespace
}  // namespace zelvora::objectdb::test

namespace zelvora::objectdb::test {
namespace {

// Index keys are cut (long texts), hashed or encoded (doubles, bools): look-ups
// and unique checks still answer for the values themselves.
TEST_F(DbTest, IndexKeysStandForTheirValues) {
  ItemSchemaOptions o;
  o.indexes = {{"label", "label", IndexType::Value, true},
               {"price", "price"},
               {"active", "active"},
               {"code", "code", IndexType::Hash, true, false}};
  auto db = open(o);
  auto coll = db->collection<Item>();
  const std::string stem(550, 'k');
  std::vector<Item> items = {makeItem(1, 1, stem + "a"), makeItem(2, 1, stem + "b"),
                             makeItem(3, 1, "short")};
  items[0].price = -0.0;
  items[1].price = 2.5;
  items[2].price = -2.5;
  items[0].active = true;
  items[1].active = false;
  items[0].code = "Ab";
  coll.putAll(items);

  auto ids = [&](const Query<Item>& q) {
    return db->read([&](const Txn& t) { return q.findIds(t); });
  };
  using Ids = std::vector<std::int64_t>;
  EXPECT_EQ(ids(coll.query().indexEqualTo("label", stem + "b")), Ids{2});
  EXPECT_EQ(ids(coll.query().indexBetween("label", stem, stem + "a")), Ids{1});
  EXPECT_EQ(ids(coll.query().indexBetween("label", "a", "z")), (Ids{1, 2, 3}));
  EXPECT_EQ(ids(coll.query().indexEqualTo("price", 0.0)), Ids{1});
  EXPECT_EQ(ids(coll.query().indexBetween("price", -3.0, 0.0)), (Ids{3, 1}));
  EXPECT_EQ(ids(coll.query().indexEqualTo("active", false)), Ids{2});
  EXPECT_EQ(ids(coll.query().indexEqualTo("active", std::nullopt)), Ids{3});
  EXPECT_EQ(ids(coll.query().indexEqualTo("code", "aB")), Ids{1});

  Item sameStem = makeItem(4, 1, stem + "c");  // same key as 1 and 2, another value
  coll.put(sameStem);
  Item sameLabel = makeItem(5, 1, stem + "a");
  EXPECT_THROW(coll.put(sameLabel), UniqueViolation);
  Item sameCode = makeItem(6, 1, "other");
  sameCode.code = "AB";
  EXPECT_THROW(coll.put(sameCode), UniqueViolation);
  EXPECT_EQ(coll.count(), 4u);
}

}  // namespace
}  // namespace zelvora::objectdb::test

namespace zelvora::objectdb::test {
namespace {

TEST_F(DbTest, AFullDatabaseRefusesTheWriteAndStaysUsable) {
  ObjectDb::Options o;
  o.directory = dir_.path();
  o.name = "small";
  o.maxSizeMiB = 1;
  auto db = ObjectDb::open(o, {itemSchema()});
  auto coll = db->collection<Item>();
  Item small = makeItem(1, 1, "small");
  coll.put(small);
  std::vector<Item> big;
  for (int i = 0; i < 40; ++i) big.push_back(makeItem(100 + i, 1, std::string(50000, 'b')));
  EXPECT_THROW(coll.putAll(big), ObjectDbError);
  EXPECT_EQ(coll.count(), 1u);
  Item again = makeItem(2, 1, "again");
  coll.put(again);
  EXPECT_EQ(coll.count(), 2u);
}

}  // namespace
}  // namespace zelvora::objectdb::test
