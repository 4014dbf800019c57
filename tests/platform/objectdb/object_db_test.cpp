/*
 * Exercises ObjectDb on real database files: round trips, ids, indexes, transactions, changed
 * schemas, damaged metadata and a full database. The tests write through typed collections and
 * compare what comes back, often after closing and opening again so that the file, not memory,
 * answers. A store is closed by leaving a block or resetting its pointer before the file is opened
 * anew. ProofTest works beneath the database and edits its metadata table with LMDB between such
 * openings. The records come from makeItem and fullItem.
 */
#include "platform/objectdb/object_db.h"

#include <gtest/gtest.h>

#include <lmdb.h>

#include <algorithm>
#include <functional>

#include "db_fixture.h"
#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/record_reader.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora::objectdb::test {
namespace {

// Fills fields of the different stored types, while deleteAt and updateAt stay null. The code
// contains the id, so several of these items can live under the unique code index. The label mixes
// characters of one, two and four UTF-8 bytes.
Item fullItem(std::int64_t id) {
  Item it = makeItem(id, 7, "Étiquette 😀");
  it.active = false;
  it.code = "C-" + std::to_string(id);
  it.createAt = DateTime::utc(2024, 1, 2, 3, 4, 5, 6, 7);
  it.price = 12.5;
  it.status = "OPEN";
  it.tags = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "", "ç"});
  // kNullLong is an ordinary element here and must come back as the same number.
  it.values =
      std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{1, -2, kNullLong});
  it.part = std::make_shared<Part>(Part{"roue", 4, nullptr});
  it.parts = std::make_shared<std::vector<std::shared_ptr<Part>>>();
  it.parts->push_back(std::make_shared<Part>(
      Part{"a", std::nullopt, std::make_shared<std::vector<std::string>>(1, "note")}));
  // Empty rather than null: a null element is read as an empty Part, so the copy would not compare
  // equal.
  it.parts->push_back(std::make_shared<Part>(Part{}));
  return it;
}

// Fixed numbers catch a change of the hash, under which the same name would get another id.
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
    // Explicit ids are kept, negative ones too. The item without an id gets the highest one plus
    // one: 5 + 1 = 6.
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], -3);
    EXPECT_EQ(ids[2], 6);
    EXPECT_EQ(items[2].id, 6);  // attached
    EXPECT_EQ(items_.count(), 3u);
    EXPECT_GT(items_.sizeInBytes(), 0u);
  }
  auto db = open();
  auto coll = db->collection<Item>();
  // The third item has received its id from putAll, so *it.id can be read here for all three.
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
  // The any holds the optional itself, as textField's readOne puts it there, so the cast has to
  // name that type.
  EXPECT_EQ(std::any_cast<std::optional<std::string>>(*label), "Étiquette 😀");
  EXPECT_THROW(coll.readProperty(txn, 5, "nope"), ObjectDbError);
}

// After -5 the next id is 1, not -4 or 0. After 100 it is 101, and the explicit 150 moves the
// counter on, so the next is 151. Removing 151 does not bring it back: the next item gets 152.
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
  // The same id is put with another structureId: the entry under 10 must go and one under 20
  // appear, while the unchanged code keeps exactly one entry.
  it.structureId = 20;
  it.label = "second";
  coll.put(it);
  EXPECT_EQ(coll.count(), 1u);
  EXPECT_EQ(coll.get(1)->label, "second");
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 10).count(), 0u);
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 20).count(), 1u);
  EXPECT_EQ(coll.query().indexEqualTo("code", "X").count(), 1u);
  EXPECT_TRUE(coll.remove(1));
  // A second removal finds nothing and reports false instead of throwing.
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
  // Explicit ids make the later rounds replace the same 3000 records. structureId takes the values
  // 10, 11 and 12, so the 99 set below belongs to one record.
  for (int i = 1; i <= 3000; ++i) items.push_back(makeItem(i, 10 + i % 3, "item " + std::to_string(i)));
  coll.putAll(items);
  const auto file = dir_.path() / "test.mdb";
  // Measured after the first commit, when the file has already grown to hold the records.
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
    // A WriteTxn destroyed without a commit is aborted, so item 1 is not stored.
    WriteTxn txn = db->beginWrite();
    Item it = makeItem(1, 1, "aborted");
    coll.put(txn, it);
    EXPECT_EQ(coll.get(txn, 1)->label, "aborted");  // visible inside
    // Reads without a transaction join the open write transaction.
    EXPECT_EQ(coll.count(), 1u);
    // A second write transaction is refused with an error; waiting for the first would block this
    // single thread for ever.
    EXPECT_THROW(db->beginWrite(), ObjectDbError);
  }  // aborted
  EXPECT_EQ(coll.count(), 0u);

  // Opened before the next write, so it must go on seeing zero items after that write is
  // committed, until it is closed.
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
  // Two reads are open at the same time, so more than one handle is given back.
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
        // Adds up the changed ids over the collections, so one entry in told stands for one call
        // of the listener.
        std::size_t ids = 0;
        for (const auto& [collection, changed] : changes.ids) ids += changed.size();
        told.push_back(ids);
      });
  {
    WriteTxn txn = db->beginWrite();
    Item fourth = makeItem(4, 1, "part");
    coll.put(txn, fourth);
    txn.commitAndContinue();
    // The same object stays the active write transaction after the partial commit, so a second one
    // is still refused.
    EXPECT_EQ(db->activeWrite(), &txn);
    EXPECT_THROW(db->beginWrite(), ObjectDbError);
    Item fifth = makeItem(5, 1, "dropped");
    coll.put(txn, fifth);
  }  // aborted
  // The listener refers to told, which is destroyed before db, so it is taken off first.
  db->removeCommitListener(key);
  // Items 2, 3 and 4; the fifth went with the abort.
  EXPECT_EQ(coll.count(), 3u);
  EXPECT_TRUE(coll.get(4).has_value());
  EXPECT_FALSE(coll.get(5).has_value());
  // One call with one id: commitAndContinue reported item 4, and the abort reported nothing.
  EXPECT_EQ(told, std::vector<std::size_t>{1});
}

TEST_F(DbTest, FailingWritesStoreNothing) {
  auto db = open();
  auto coll = db->collection<Item>();
  std::vector<Item> seed = {fullItem(1), fullItem(2)};
  coll.putAll(seed);
  // Count and size must still have these values after each failure in the loop below.
  const std::size_t count = coll.count();
  const std::uint64_t bytes = coll.sizeInBytes();

  Item failing = makeItem(10, 1, "codec");
  failing.failOnWrite = true;
  // Its estimate covers the static size alone, so the 300 bytes of the label do not fit in the
  // space asked for.
  Item lying = makeItem(11, 1, std::string(300, 'x'));
  lying.underestimate = true;
  // 1 << 24 is 16777216 characters, past what one record may hold.
  Item huge = makeItem(12, 1, std::string(std::size_t(1) << 24, 'h'));
  Item dup = makeItem(13, 1, "dup");
  dup.code = "C-1";  // held by item 1 in a unique index

  // The three fail during the write: a codec that throws, a size too small, and a unique value
  // already held. The transaction is then marked failed and refuses to commit, so even the put of
  // item 20, which succeeded, is lost.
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
    // Without a transaction of the caller the batch stands or falls as one: item 21 comes first
    // and could be stored, yet must not remain.
    std::vector<Item> batch = {makeItem(21, 1, "auto-commit"), *bad};
    EXPECT_ANY_THROW(coll.putAll(batch));
    EXPECT_EQ(coll.count(), count);
    EXPECT_EQ(coll.sizeInBytes(), bytes);
    EXPECT_FALSE(coll.get(20));
    EXPECT_FALSE(coll.get(21));
  }
  // The loop accepts any exception; here the type is checked as well.
  EXPECT_THROW(coll.put(dup), UniqueViolation);

  // A record past the format's limits is refused before anything is written:
  // the transaction goes on, and the others of its write are stored.
  {
    WriteTxn txn = db->beginWrite();
    Item ok = makeItem(20, 1, "stored beside the refused one");
    std::vector<Item*> batch = {&ok, &huge};
    // Unlike the failures above, failed() stays false, so the same transaction takes another put
    // and commits it.
    EXPECT_THROW(coll.putAll(txn, batch), LimitError);
    EXPECT_FALSE(txn.failed());
    coll.put(txn, ok);
    txn.commit();
  }
  EXPECT_EQ(coll.count(), count + 1);
  EXPECT_TRUE(coll.get(20));
  EXPECT_FALSE(coll.get(12));
  std::vector<Item> batch = {makeItem(21, 1, "auto-commit"), huge};
  // In an auto-commit batch the refused record keeps its neighbour out too: item 21 is not stored.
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
  // The first item gives up "Z" and the second takes it in the same batch, which must not count as
  // a violation.
  std::vector<Item*> swap = {&it, &other};
  coll.putAll(swap);
  EXPECT_EQ(coll.query().indexEqualTo("code", "Z").findFirst()->id, 4);
}

TEST_F(DbTest, ReplacingUniqueIndexRemovesTheHolder) {
  ItemSchemaOptions o;
  // The flags make this index unique, not case-sensitive and replacing. Putting b then removes
  // item 1 instead of throwing UniqueViolation, since "SAME" and "Same" are one value here.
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
    // The older layout has three properties. The indexes are narrowed with it, because the default
    // ones also name code, which is left out.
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
      // New names such as active sort before hashCode, yet the old slots must not move, or records
      // already stored would be read at the wrong offsets.
      EXPECT_EQ(coll.core().property(name)->slot, before[i++]) << name;
    }
    auto old = coll.get(1);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->label, "old");
    EXPECT_EQ(old->structureId, 5);
    // The old record was written without these properties, so they must read as null and not as
    // stray bytes.
    EXPECT_FALSE(old->price);
    EXPECT_FALSE(old->tags);
    EXPECT_FALSE(old->part);
    // Run before item 2 is put, so the single match is the old record.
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
  // before[2] is the slot of structureId, the last of the three names.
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
  // The schema alone changes; the codec still handles price as a double. The test therefore looks
  // at raw bytes instead of using the typed collection.
  std::find_if(props.begin(), props.end(), [](auto& p) { return p.name == "price"; })->type =
      StoredType::Long;
  auto db = open(std::vector<CollectionSchema>{changed});
  const PropertyLayout* price = db->collectionCore("Item").property("price");
  EXPECT_NE(price->slot, oldSlot);
  ReadTxn txn = db->beginRead();
  auto bytes = db->collectionCore("Item").getBytes(txn, 1);
  // Record 1 was written before the new slot existed, so the long reads as null and not as the
  // bits of 9.5.
  EXPECT_EQ(RecordReader(*bytes).readLong(price->slot), std::nullopt);
}

// A later program that retypes a field (Bool -> Long, one bit apart) and replaces another by a
// name one bit apart (code1 -> code3) reads the old records as before: the retyped field's old
// byte is never read as a long, the new field reads null, and the old bytes stay as they were.
TEST_F(DbTest, AFieldRetypedOrReplacedOnPurposeReadsOldRecordsAsBefore) {
  // Builds the item schema with another type for active and another name for code. The index on
  // code is left out, since no property has that name any more. "code1" and "code3" still sort
  // between active and createAt, so the name order and the positions the codec relies on are
  // unchanged.
  const auto schema = [](StoredType active, const char* code) {
    ItemSchemaOptions options;
    options.indexes = {{"structureId", "structureId", IndexType::Value, false, false}};
    CollectionSchema s = itemSchema(options);
    for (PropertySchema& p : s.properties) {
      if (p.name == "active") p.type = active;
      if (p.name == "code") p.name = code;
    }
    return s;
  };
  std::string before;
  {
    auto db = open(std::vector<CollectionSchema>{schema(StoredType::Bool, "code1")});
    Item it = makeItem(1, 5, "old");
    it.active = true;
    it.code = "C-1";
    db->collection<Item>().put(it);
    ReadTxn txn = db->beginRead();
    const auto bytes = db->collectionCore("Item").getBytes(txn, 1);
    // Copied, because the comparison comes after this transaction and its database are closed.
    before.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  }
  {
    auto db = open(std::vector<CollectionSchema>{schema(StoredType::Long, "code3")});
    CollectionCore& core = db->collectionCore("Item");
    ReadTxn txn = db->beginRead();
    const auto bytes = core.getBytes(txn, 1);
    // Opening with the changed schema must not rewrite the record.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()), before);
    const RecordReader r(*bytes);
    EXPECT_EQ(r.readLong(core.property("active")->slot), std::nullopt);
    EXPECT_EQ(r.readString(core.property("code3")->slot), std::nullopt);
    EXPECT_EQ(db->collection<Item>().get(1)->label, "old");
  }
  auto db = open(std::vector<CollectionSchema>{schema(StoredType::Long, "code1")});
  // Under its old name the property finds its old slot and value again, although code3 had taken
  // its place in between.
  EXPECT_EQ(db->collection<Item>().get(1)->code, "C-1");
}

// The file's metadata edited as damage would leave it, with nothing of the database open.
class ProofTest : public DbTest {
 protected:
  // Runs edit in one write transaction on the "_meta" table and commits it. LMDB must not have the
  // same file open twice in one process, so callers close their ObjectDb first. A failing ASSERT
  // ends this helper but not the calling test.
  void editMeta(const std::function<void(MDB_txn*, MDB_dbi)>& edit) {
    MDB_env* env = nullptr;
    ASSERT_EQ(mdb_env_create(&env), MDB_SUCCESS);
    mdb_env_set_maxdbs(env, 64);
    mdb_env_set_mapsize(env, std::size_t(256) << 20);
    const std::string file = (dir_.path() / "test.mdb").string();
    ASSERT_EQ(mdb_env_open(env, file.c_str(), MDB_NOSUBDIR, 0600), MDB_SUCCESS);
    MDB_txn* txn = nullptr;
    ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), MDB_SUCCESS);
    MDB_dbi meta = 0;
    ASSERT_EQ(mdb_dbi_open(txn, "_meta", 0, &meta), MDB_SUCCESS);
    edit(txn, meta);
    ASSERT_EQ(mdb_txn_commit(txn), MDB_SUCCESS);
    mdb_env_close(env);
  }
  // Reads through editMeta with an edit that changes nothing. A missing key gives an empty string,
  // the same as an empty value.
  std::string metaValue(const std::string& key) {
    std::string out;
    editMeta([&](MDB_txn* txn, MDB_dbi meta) {
      out = std::string(lmdb::metaGet(txn, meta, key).value_or(""));
    });
    return out;
  }
  // Returns an edit to run later, so its arguments are captured by value. XOR inverts the bits of
  // the mask: 0x01 changes one bit, 0xFF the whole byte. The key has to exist, and at must lie
  // inside its value.
  static std::function<void(MDB_txn*, MDB_dbi)> flip(const std::string& key, std::size_t at,
                                                     unsigned char bit) {
    return [key, at, bit](MDB_txn* txn, MDB_dbi meta) {
      std::string value(*lmdb::metaGet(txn, meta, key));
      value[at] = char(value[at] ^ bit);
      lmdb::metaPut(txn, meta, key, value);
    };
  }
  // Where the field `name` of a layout starts (its type byte, then its retired byte, its slot).
  static std::size_t fieldAt(const std::string& layout, const std::string& name) {
    return layout.find(name) - 10;
  }
  // The database closes on return, which leaves the file free for editMeta.
  void seedItems() {
    auto db = open();
    for (std::int64_t id = 1; id <= 3; ++id) {
      Item it = fullItem(id);
      db->collection<Item>().put(it);
    }
  }
};

// Each description (a layout, the embedded type's layout, the format value) one bit off, gone, or
// its proof off: mended from the proof's copy, and every record reads whole. Where the proof
// cannot prove it (both copies changed alike among them), the open and the check refuse the store; a proven format of another program is
// no damage for the check.
TEST_F(ProofTest, ADescriptionIsReadOnlyWhereItsProofHoldsOrMendsIt) {
  const std::string layoutKey = "layout/c/Item";
  const std::string proof = proofKey(layoutKey);
  using Edit = std::function<void(MDB_txn*, MDB_dbi)>;
  // Applies both edits in the same transaction, a before b, so they are committed together.
  const auto both = [](Edit a, Edit b) -> Edit {
    return [a, b](MDB_txn* t, MDB_dbi m) { a(t, m); b(t, m); };
  };
  const auto gone = [](const std::string& key) -> Edit {
    return [key](MDB_txn* t, MDB_dbi m) { lmdb::metaDel(t, m, key); };
  };
  const auto renamed = [](const std::string& from, const std::string& to) -> Edit {
    return [from, to](MDB_txn* t, MDB_dbi m) {
      // Read into a string before the entry is deleted, so the value is at hand for the new key.
      const std::string value(*lmdb::metaGet(t, m, from));
      lmdb::metaDel(t, m, from);
      lmdb::metaPut(t, m, to, value);
    };
  };
  // This first store supplies the undamaged layout and the field positions; the loop builds a
  // store from the same items for each row.
  seedItems();
  const std::string layout = metaValue(layoutKey);
  const std::size_t label = fieldAt(layout, "label");
  const std::size_t part = fieldAt(metaValue("layout/e/Part"), "qty");
  // A proof begins with 8 bytes of hash and the copy follows, so 8 + label + 1 is in the copy what
  // label + 1 is in the layout. Flipping byte 3 of the format value with 0x04 turns "zelvora" into
  // "zelrora". Rows marked false must be refused by the check and the open alike.
  const struct {
    const char* name;
    Edit damage;
    bool opens = true;
  } rows[] = {
      {"the retired byte of a field", flip(layoutKey, label + 1, 0x01)},
      {"a field's slot", flip(layoutKey, label + 2, 0x08)},
      {"a field's type", flip(layoutKey, label, 0x01)},
      {"a field's name", flip(layoutKey, label + 10, 0x02)},
      {"the layout gone", gone(layoutKey)},
      {"the embedded type's layout", flip("layout/e/Part", part + 1, 0x01)},
      {"the format value", flip("format", 3, 0x04)},
      {"the format value gone", gone("format")},
      {"the proof's hash", flip(proof, 2, 0x10)},
      {"a byte of the proof's hash", flip(proof, 5, 0xFF)},
      {"the proof's copy", flip(proof, 8 + label + 1, 0x01)},
      {"the proof under a name one bit off", renamed(proof, "proof/layout/c/Itam")},
      {"the layout and its proof's copy",
       both(flip(layoutKey, label + 1, 0x01), flip(proof, 8 + label + 2, 0x01)), false},
      {"the layout and its proof's hash",
       both(flip(layoutKey, label + 1, 0x01), flip(proof, 0, 0x01)), false},
      {"the layout and its proof's copy alike",
       both(flip(layoutKey, label + 1, 0x01), flip(proof, 8 + label + 1, 0x01)), false},
      {"the format value and its proof's copy alike",
       both(flip("format", 3, 0x04), flip("proof/format", 8 + 3, 0x04)), false},
      {"the layout's proof gone", gone(proof), false},
      {"the format value and its proof",
       both(flip("format", 3, 0x04), flip("proof/format", 8 + 3, 0x08)), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from an empty directory, so neither damage nor mending carries over from the
    // row before.
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    seedItems();
    editMeta(row.damage);
    // Run before open, which writes mended entries back: the check has to judge the file while it
    // is still damaged.
    const auto check = [&] { ObjectDb::checkRecords(dir_.path() / "test.mdb", {itemSchema()}); };
    if (!row.opens) {
      EXPECT_THROW(check(), CatalogueError);
      EXPECT_THROW(open(), CatalogueError);
      continue;
    }
    EXPECT_NO_THROW(check());
    {
      auto db = open();
      for (std::int64_t id = 1; id <= 3; ++id) {
        EXPECT_TRUE(*db->collection<Item>().get(id) == fullItem(id)) << id;
      }
    }
    // Written again whole: the next open finds nothing to mend, the layout as it was.
    EXPECT_EQ(metaValue(layoutKey), layout);
    EXPECT_EQ(metaValue(proof), proofOf(layoutKey, layout));
    EXPECT_EQ(metaValue("format"), "zelvora-objectdb 1");
  }

  // Another program's format, proven: not this program's to read, and no damage.
  editMeta([](MDB_txn* t, MDB_dbi m) {
    // The proof is made for the new value, so the format is foreign but not damaged.
    lmdb::metaPut(t, m, "format", "zelvora-objectdb 2");
    lmdb::metaPut(t, m, "proof/format", proofOf("format", "zelvora-objectdb 2"));
  });
  EXPECT_NO_THROW(ObjectDb::checkRecords(dir_.path() / "test.mdb", {itemSchema()}));
  // Handlers are tried in order, so CatalogueError is caught first and counts as a failure. An
  // ObjectDbError of another kind is the refusal expected here.
  try {
    open();
    ADD_FAILURE() << "opened";
  } catch (const CatalogueError&) {
    ADD_FAILURE() << "called damaged";
  } catch (const ObjectDbError&) {
  }
}

// A store of an earlier version holds no proof: its descriptions are read as they are (a field
// one bit off is never guessed back), and gain their proofs once its check passed (mendEntries);
// from then on a layout one bit off is mended from its proof.
TEST_F(ProofTest, AStoreOfAnEarlierVersionGainsItsProofsOnceItsCheckPassed) {
  seedItems();
  const std::string layoutKey = "layout/c/Item";
  const std::string layout = metaValue(layoutKey);
  const std::size_t label = fieldAt(layout, "label");
  const std::filesystem::path file = dir_.path() / "test.mdb";
  // A store written just now has its proofs.
  EXPECT_FALSE(ObjectDb::describedWithoutProofs(file));
  editMeta([](MDB_txn* t, MDB_dbi m) {
    std::vector<std::string> proofs;
    lmdb::Cursor cur(t, m);
    MDB_val k = lmdb::val(kProofPrefix), v;
    // MDB_SET_RANGE goes to the first key not below the prefix, and keys come in order, so the
    // first key without the prefix ends the walk. The keys are collected first and deleted
    // afterwards, so the walk does not run over entries being removed.
    for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
      const std::string key(static_cast<const char*>(k.mv_data), k.mv_size);
      if (!key.starts_with(kProofPrefix)) break;
      proofs.push_back(key);
    }
    ASSERT_GE(proofs.size(), 3u);  // the format and both layouts
    for (const std::string& key : proofs) lmdb::metaDel(t, m, key);
  });
  EXPECT_TRUE(ObjectDb::describedWithoutProofs(file));
  {
    // Its layout's label one bit off in type: read as it says, never retyped by a guess.
    editMeta(flip(layoutKey, label, 0x01));
    // With no proof to contradict it, the changed type is taken at its word, which is no damage
    // for the check.
    EXPECT_NO_THROW(ObjectDb::checkRecords(file, {itemSchema()}));
    auto db = open();
    // The schema has label as a text while the layout now names another type, so it reads as null.
    EXPECT_FALSE(db->collection<Item>().get(1)->label);
    // Opening alone must not add proofs, or the flipped bit would be confirmed as right.
    EXPECT_TRUE(ObjectDb::describedWithoutProofs(file)) << "proven before its check";
  }
  // As the earlier version left it.
  editMeta([&](MDB_txn* t, MDB_dbi m) { lmdb::metaPut(t, m, layoutKey, layout); });
  {
    auto db = open();
    // Works on the restored layout and adds the proofs that are looked for below.
    db->mendEntries();
  }
  EXPECT_FALSE(ObjectDb::describedWithoutProofs(file));
  EXPECT_EQ(metaValue(proofKey(layoutKey)), proofOf(layoutKey, layout));
  // The retired byte of label is flipped, and now a proof exists, so open can mend the layout and
  // item 2 reads whole.
  editMeta(flip(layoutKey, label + 1, 0x01));
  auto db = open();
  EXPECT_TRUE(*db->collection<Item>().get(2) == fullItem(2));
}

TEST_F(DbTest, EmbeddedTypeHasOneTableForTheDatabase) {
  ItemSchemaOptions a, b;
  b.collection = "Other";
  b.indexes = {};
  auto db = open(std::vector<CollectionSchema>{itemSchema(a), itemSchema(b)});
  // Both collections embed Part, and one table serves them.
  EXPECT_EQ(db->embeddedOffsets().size(), 1u);
  auto other = db->collection<Item>("Other");
  Item it = fullItem(1);
  other.put(it);
  EXPECT_TRUE(*other.get(1) == it);
  db.reset();

  CollectionSchema c = itemSchema(b);
  // Drops qty from the Part of Other alone. Two collections that describe Part differently cannot
  // share one table, so the open is refused.
  c.embeddedSchemas[0].properties.pop_back();
  EXPECT_THROW(open(std::vector<CollectionSchema>{itemSchema(a), c}), ObjectDbError);
}

TEST_F(DbTest, SchemasAndAccessorsAreChecked) {
  CollectionSchema unsorted = itemSchema();
  // Puts code before active, which breaks the name order.
  std::swap(unsorted.properties[0], unsorted.properties[1]);
  EXPECT_THROW(open(std::vector<CollectionSchema>{unsorted}), ObjectDbError);

  CollectionSchema badIndex = itemSchema();
  // tags is a list of texts, and an index on it is refused.
  badIndex.indexes.push_back({"tags", "tags"});
  EXPECT_THROW(open(std::vector<CollectionSchema>{badIndex}), ObjectDbError);

  CollectionSchema badId = itemSchema();
  // An explicit id that is not the hash of the collection's name.
  badId.id = 42;
  EXPECT_THROW(open(std::vector<CollectionSchema>{badId}), ObjectDbError);

  CollectionSchema wide = itemSchema();
  // The names zz100000 to zz108199 have equal length and sort after values, so the order stays
  // right and the refusal comes from the size of the layout.
  for (int i = 0; i < 8200; ++i) {
    wide.properties.push_back({"zz" + std::to_string(100000 + i), StoredType::Long});
  }
  EXPECT_THROW(open(std::vector<CollectionSchema>{wide}), LimitError);

  auto db = open();
  EXPECT_EQ(db->collection<Item>().name(), "Item");
  // A collection outside the schemas first, then a known one asked for with the wrong record type.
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

  // The refused open must leave the file usable: once the index is no longer unique, the same file
  // opens and both indexes are filled from the three stored items.
  byLabel.indexes[1].unique = false;
  {
    auto db = open(byLabel);
    auto coll = db->collection<Item>();
    auto ids = db->read(
        [&](const Txn& t) { return coll.query().indexEqualTo("structureId", 3).findIds(t); });
    // Items with the same key come in id order.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(coll.query().indexEqualTo("label", "b").count(), 1u);
  }
  auto db = open(none);
  // Opening without indexes has dropped them, so the query is refused rather than answered with
  // zero.
  EXPECT_THROW(db->collection<Item>().query().indexEqualTo("label", "b").count(), ObjectDbError);
}

TEST_F(DbTest, ClearEmptiesCollectionsAndIndexes) {
  // The braces set collection, only and indexes: Other keeps the full field list but has no index.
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
  // clearAll runs in the given transaction and covers both collections, so the sum of their counts
  // below is 0.
  db->write([&](WriteTxn& txn) { db->clearAll(txn); });
  EXPECT_EQ(db->read([&](const Txn& txn) { return coll.count(txn) + other.count(txn); }), 0u);
}

TEST_F(DbTest, CloseAbortsOpenTransactions) {
  auto db = open();
  auto coll = db->collection<Item>();
  // Left open across close on purpose: the object outlives the closing and must then report that
  // it has ended.
  WriteTxn txn = db->beginWrite();
  Item it = makeItem(1, 1, "x");
  coll.put(txn, it);
  db->close();
  EXPECT_FALSE(txn.isOpen());
  // The collection handle still exists, but using it after close throws.
  EXPECT_THROW(coll.count(), ObjectDbError);
  db.reset();
  // Item 1 was put but not committed, so the reopened file does not have it.
  EXPECT_EQ(open()->collection<Item>().count(), 0u);
}

}  // namespace
}  // namespace zelvora::objectdb::test

namespace zelvora::objectdb::test {
namespace {

// Index keys are cut (long texts), hashed or encoded (doubles, bools): look-ups
// and unique checks still answer for the values themselves.
TEST_F(DbTest, IndexKeysStandForTheirValues) {
  // label is unique by its text and code by a hash that ignores case, while price and active
  // merely serve look-ups.
  ItemSchemaOptions o;
  o.indexes = {{"label", "label", IndexType::Value, true},
               {"price", "price"},
               {"active", "active"},
               {"code", "code", IndexType::Hash, true, false}};
  auto db = open(o);
  auto coll = db->collection<Item>();
  // Labels 1 and 2 share 550 characters and differ in the last, beyond the point where the key is
  // cut, so the key alone cannot tell them apart.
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
  // The upper bound applies to the whole text: stem + "a" is inside and stem + "b" is not, though
  // their keys are equal.
  EXPECT_EQ(ids(coll.query().indexBetween("label", stem, stem + "a")), Ids{1});
  EXPECT_EQ(ids(coll.query().indexBetween("label", "a", "z")), (Ids{1, 2, 3}));
  // Item 1 holds -0.0, and a search for 0.0 must find it.
  EXPECT_EQ(ids(coll.query().indexEqualTo("price", 0.0)), Ids{1});
  // Results come in value order: -2.5 of item 3, then -0.0 of item 1.
  EXPECT_EQ(ids(coll.query().indexBetween("price", -3.0, 0.0)), (Ids{3, 1}));
  EXPECT_EQ(ids(coll.query().indexEqualTo("active", false)), Ids{2});
  // Item 3 has no value for active, and null can be looked up like a value.
  EXPECT_EQ(ids(coll.query().indexEqualTo("active", std::nullopt)), Ids{3});
  EXPECT_EQ(ids(coll.query().indexEqualTo("code", "aB")), Ids{1});

  Item sameStem = makeItem(4, 1, stem + "c");  // same key as 1 and 2, another value
  // An equal cut key is no violation by itself; the whole text has to be equal, as with item 5
  // below.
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
  // The 40 labels of 50000 bytes need 2000000 bytes, more than the 1048576 of 1 MiB, while a few
  // small items fit.
  o.maxSizeMiB = 1;
  auto db = ObjectDb::open(o, {itemSchema()});
  auto coll = db->collection<Item>();
  Item small = makeItem(1, 1, "small");
  coll.put(small);
  std::vector<Item> big;
  for (int i = 0; i < 40; ++i) big.push_back(makeItem(100 + i, 1, std::string(50000, 'b')));
  // The batch is given up as a whole, so item 1 remains alone.
  EXPECT_THROW(coll.putAll(big), ObjectDbError);
  EXPECT_EQ(coll.count(), 1u);
  Item again = makeItem(2, 1, "again");
  // The failed write must not block later ones that still fit.
  coll.put(again);
  EXPECT_EQ(coll.count(), 2u);
}

}  // namespace
}  // namespace zelvora::objectdb::test
