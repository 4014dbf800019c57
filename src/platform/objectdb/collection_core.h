#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/objectdb/collection_codec.h"
#include "platform/objectdb/object_db_error.h"
#include "platform/objectdb/offsets_table.h"
#include "platform/objectdb/query_plan.h"
#include "platform/objectdb/schema.h"
#include "platform/objectdb/stored_type.h"

struct MDB_txn;
struct MDB_val;

namespace zelvora::objectdb {

class ObjectDb;
class Txn;
class WriteTxn;
struct IndexKey;
struct IndexValue;
class RecordReader;

// A property as the collection lays it out.
struct PropertyLayout {
  std::string name;
  StoredType type;
  std::uint32_t slot;
  int id;
};

// One collection of an open database, untyped: stored objects as bytes under
// their object ids, the indexes and the query engine. Collection<T> puts
// records through it.
class CollectionCore {
 public:
  struct Pending {
    std::int64_t id;  // kAutoIncrement for the next free id
    std::size_t offset;
    std::size_t length;
  };
  struct Hit {
    std::int64_t id;
    std::span<const std::byte> bytes;  // valid while the transaction is open
  };

  CollectionCore(ObjectDb& db, CollectionSchema schema);
  ~CollectionCore();
  CollectionCore(const CollectionCore&) = delete;
  CollectionCore& operator=(const CollectionCore&) = delete;

  const std::string& name() const { return schema_.name; }
  const CollectionSchema& schema() const { return schema_; }
  ObjectDb& db() const { return db_; }
  const OffsetsTable& offsets() const { return offsets_; }
  const EmbeddedOffsets& embeddedOffsets() const;
  const std::vector<PropertyLayout>& properties() const { return properties_; }
  // nullptr for a name the collection does not have.
  const PropertyLayout* property(std::string_view name) const;

  // The typed codec, or ObjectDbError when the collection holds another type.
  template <class T>
  const CollectionCodec<T>& codecFor() const {
    if (!schema_.codec || schema_.codec->recordType() != typeid(T)) {
      throw ObjectDbError("Collection \"" + schema_.name + "\" holds records of another type");
    }
    return static_cast<const detail::TypedCodec<T>&>(*schema_.codec).codec;
  }

  // Stores serialised objects of one put (area holds them at their offsets):
  // replaces objects of the same id, assigns ids to kAutoIncrement, keeps the
  // indexes. ids receives the stored id of each. Marks txn failed on error.
  void storeAll(WriteTxn& txn, const std::byte* area, std::span<const Pending> objects,
                std::vector<std::int64_t>& ids);
  // Which objects of a put lie stored as they are already: object i (of id
  // ids[i]) when it is stored, its id is given once in the put, and
  // same(i, a reader of its stored bytes) holds. Empty when none can be
  // (nothing stored, or a unique index that replaces the holders of a value:
  // the put's order decides then).
  std::vector<char> storedAlready(
      const Txn& txn, std::span<const std::int64_t> ids,
      const std::function<bool(std::size_t, const RecordReader&)>& same) const;
  // The one write area of a put (reused), and its release after the put.
  std::byte* writeArea(std::size_t bytes);
  void releaseWriteArea();
  // nullopt when no object has the id, or when its entry leads nowhere (left out).
  std::optional<std::span<const std::byte>> getBytes(const Txn& txn, std::int64_t id) const;
  bool remove(WriteTxn& txn, std::int64_t id);
  std::size_t removeAll(WriteTxn& txn, std::span<const std::int64_t> ids);
  void clear(WriteTxn& txn);
  std::size_t count(const Txn& txn) const;
  std::uint64_t sizeInBytes(const Txn& txn, bool includeIndexes = true) const;

  // Runs a query on the stored bytes; hits in result order.
  void run(const Txn& txn, const QueryPlan& query, std::vector<Hit>& hits) const;
  std::size_t countMatches(const Txn& txn, const QueryPlan& query) const;
  // Reads the named properties of every result from the stored bytes, no
  // record built: fn(id, values), one value per name. With a sort or a
  // window, in result order; without, in the order of the walk.
  using FieldsFn = std::function<void(std::int64_t, std::span<const FieldValue>)>;
  void readFields(const Txn& txn, const QueryPlan& query, std::span<const std::string> names,
                  const FieldsFn& fn) const;
  // The name of the index a query walks; empty when it reads by object id.
  std::string indexOf(const QueryPlan& query) const;

  // Runs read, which decodes the stored object of this id; when the object
  // does not decode (decodeFault) it is left out (ObjectDb::leaveOut) and the
  // answer is false.
  template <class F>
  bool decodes(std::int64_t id, F&& read) const {
    const std::optional<std::string> fault = decodeFault(std::forward<F>(read));
    if (fault) leaveOut(id, *fault);
    return !fault;
  }
  void leaveOut(std::int64_t id, const std::string& fault) const;

  // What checkEntries finds.
  struct EntryCheck {
    // The first object that does not decode, and why.
    std::optional<std::pair<std::int64_t, std::string>> undecodable;
    // Entries stored that no object gives, entries an object gives that are
    // not stored, and objects not at the place their values give.
    std::size_t wrong = 0;
    // Every object that does not decode.
    std::vector<std::int64_t> undecoded;
  };
  // Compares the entries derived from the objects (the id table where the
  // objects lie at their places, every index) with those stored. Objects
  // that do not decode are judged on neither side. Reads only.
  // decode: each object decoded whole first; without, every object is taken
  // as decoding (one this open's rebuild decoded whole: decodedWhole).
  EntryCheck checkEntries(MDB_txn* txn, bool decode = true) const;
  // Whether a rebuild of the entries in this open decoded every object whole (rebuildEntries).
  bool decodedWhole() const { return decodedWhole_; }
  // Rebuilds the id table, the places and the indexes from the objects, one
  // object at a time. An object at its place is kept under the id its entries
  // agree on, and moved to the place its values and that id give; one that no
  // entry can be trusted to name, and an object whose key is no id or no
  // place, is left out of every read, its whole key and bytes kept in the
  // metadata (ObjectDb::setAside). Logs what it did; returns how many
  // were left out. The open runs it too when the places and the id table
  // count differently.
  // decode: each object is decoded as its entries are built (the proof of the
  // repair); without, the caller proves it (proveFrom).
  std::size_t rebuildEntries(WriteTxn& txn, bool decode = true);
  // The proof of a repair from a check that decoded every object (checkEntries):
  // those of `undecoded` that are still stored.
  void proveFrom(const Txn& txn, const std::vector<std::int64_t>& undecoded);
  // After a repair of the collection in this open: how many of its records do not decode, from
  // the decode its last rebuild of entries made of each (rebuildEntries); from a pass of its own
  // where no rebuild ran. Reads only.
  std::size_t undecodedAfterRepair(const Txn& txn) const;
  // Whether an object of this id lies stored but its entries do not lead to
  // it (a get finds nothing until the mend). Reads every place when the id
  // table has no entry of the id.
  bool holdsUnreached(const Txn& txn, std::int64_t id) const;
  // Whether an object of this id was set aside (its key its id, or a place
  // ending with it; a key a few bytes longer or shorter, as a damaged key size
  // cuts it, holding the id's first bytes where the id goes). Reads every
  // set-aside entry of the collection.
  bool holdsSetAside(const Txn& txn, std::int64_t id) const;
  // Where no object of this id is stored and exactly one set-aside object
  // that holdsSetAside recognises decodes as it, stores it again under the id
  // and drops its set-aside entry. Whether it did. A key cut short names every
  // id of its block: it is taken only where the object's own bytes name this
  // id (namesId), it lies at a place its values begin and no other entry
  // names the id whole; never the cut id of a collection without places.
  bool restoreSetAside(WriteTxn& txn, std::int64_t id);
  // Gives each set-aside entry of the collection (its whole key, its bytes) to
  // take; the entries it takes (true) are dropped.
  using SetAsideTaker =
      std::function<bool(std::string_view key, std::span<const std::byte> bytes)>;
  void takeSetAside(WriteTxn& txn, const SetAsideTaker& take);
  // The stored objects of `ids` that do not decode, read again from the rooms their nodes take
  // in `file` (the file of the last commit, which this transaction has not yet written to), as
  // the salvage reads a node (salvageTree): a value size off by the byte LMDB pads a node with
  // leaves a node filling its room, which no walk of the pages tells. The first value the room
  // may hold that decodes whole replaces the stored one, under the same key. The ids so read.
  std::vector<std::int64_t> readFromRooms(WriteTxn& txn, const std::filesystem::path& file,
                                          std::span<const std::int64_t> ids);
  // Sets the stored object of this id aside, as the mend does, when its bytes
  // do not decode, and removes it: reads no longer leave it out. Whether it
  // did.
  bool setAsideUndecodable(WriteTxn& txn, std::int64_t id);
  // For a check of a file opened read-only: the layout, the databases and
  // the indexes as stored, those defined otherwise left to the next open.
  // The indexes and id table named in `unread` (damaged, rebuilt at the next
  // open) are not read, and compared with nothing; an id table whose places
  // lie in another order than the program's cannot be, and throws
  // ObjectDbError. False when the file does not hold the collection.
  bool attachStored(MDB_txn* txn, unsigned metaDbi, const std::vector<std::string>& unread = {});

  // The properties at their slots and the indexes over them, no database
  // opened. Throws ObjectDbError for a schema the layout cannot serve.
  void describe(const std::vector<std::uint32_t>& slotOfProperty, std::uint32_t staticSize);
  // Opens the LMDB databases, persists the layout and builds missing indexes.
  void setUp(WriteTxn& setupTxn, unsigned metaDbi);
  // The same, reporting the progress of index builds (objects done, of total).
  using BuildProgress = std::function<void(std::size_t done, std::size_t total)>;
  void setUp(WriteTxn& setupTxn, unsigned metaDbi, const BuildProgress& progress);

  struct IndexState;
  struct CompositeState;
  struct Compiled;

 private:
  // Composite entries of one index as (key, value) bytes of its fixed width.
  using EntryList = std::vector<unsigned char>;
  // deferred: where the composite entries of an object new to the collection
  // go instead of the indexes (one list per index), to be put sorted.
  // deferObjects: the holding index's list also takes the object, whose place
  // is then written with it.
  void storeOne(WriteTxn& txn, std::int64_t id, std::span<const std::byte> bytes, bool above,
                std::vector<EntryList>* deferred = nullptr, bool deferObjects = false);
  // Puts the entries of each list, sorted, into its index (entries above
  // every one of their keys: appended to it); empties the lists.
  // withObjects: the holding index's lists end with where each object's
  // bytes lie (storeAll's area), and the objects go to their places too.
  void putSorted(MDB_txn* txn, std::vector<EntryList>& lists,
                 std::span<const std::size_t> indexes, bool withObjects = false) const;
  // The bytes of object `id` from its value in the objects' table (the bytes,
  // or their place in the holding index's order); nullopt when the place is
  // not the object's or holds nothing: its entry is wrong, and the object is
  // left out until the entries are mended.
  std::optional<std::span<const std::byte>> objectBytes(MDB_txn* txn, const MDB_val& stored,
                                                        std::int64_t id) const;
  // Leaves out the object `id` that an entry names but does not lead to.
  void leaveOutUnreached(std::int64_t id) const;
  // The place of an object in the holding index's order: its key, then the id.
  std::size_t placeOf(const RecordReader& r, std::int64_t id, IndexKey& out) const;
  // Builds the emptied indexes `which` (positions in indexes_, composites_)
  // from the objects.
  void buildIndexes(WriteTxn& txn, std::span<const std::size_t> which);
  // undecoded: each object is also decoded whole, and those that do not decode counted there.
  void buildComposites(MDB_txn* txn, std::span<const std::size_t> which,
                       const BuildProgress& progress = {}, std::size_t* undecoded = nullptr);
  // Why the stored object does not decode whole, as a read of the application would; none
  // where it does (decodeFault).
  std::optional<std::string> undecoded(std::int64_t id, std::span<const std::byte> bytes) const;
  // Whether the stored object's own bytes name `id` as theirs (CollectionCodec::namesId): false
  // where they do not decode; none where the codec cannot tell.
  std::optional<bool> namesId(std::int64_t id, std::span<const std::byte> bytes) const;
  // The mend's first step: each object at its place kept under one id, at the
  // place its values and that id give, or set aside; returns how many were.
  std::size_t settlePlaces(MDB_txn* txn);
  // The same where the objects lie under their ids: those under a key that is
  // no id are set aside.
  std::size_t setAsideMalformedIds(MDB_txn* txn);
  // Moves every object to its place in the holding index's order, or back
  // into the objects' table.
  void placeObjects(MDB_txn* txn, const BuildProgress& progress);
  // `proven`: each object is taken under the id its place ends with only where its own bytes
  // name that id (namesId), else kept aside. How many objects were kept aside.
  std::size_t unplaceObjects(MDB_txn* txn, bool proven);
  // The objects of a sorted list of the holding index, at their places.
  void putPlaced(MDB_txn* txn, const EntryList& list, const std::vector<std::uint32_t>& order,
                 std::size_t keySize, std::size_t stride) const;
  // Whether ix holds the objects, which lie at their places in its order.
  bool holds(const CompositeState& ix) const;
  // The object id at the end of a place.
  static std::int64_t idOfPlace(const MDB_val& place, const CompositeState& ix);
  // The bytes of values a place begins with (0: the objects lie under their ids).
  std::size_t placeKeySize() const;
  // The order the holding index places the objects in; empty without one.
  std::string heldDefinition() const;
  // Whether the file holds objects of the collection at their places ("o/<name>").
  bool holdsPlacedObjects(MDB_txn* txn) const;
  // Width of a pending composite entry of index i.
  std::size_t entryWidth(std::size_t i, bool withObjects) const;
  void removeIndexEntries(WriteTxn& txn, std::int64_t id, std::span<const std::byte> bytes);
  // held: the order the objects were placed in when the file was opened, if any.
  void settleObjects(WriteTxn& txn, const std::optional<std::string>& held);
  void setUpComposites(WriteTxn& txn, const BuildProgress& progress);
  void compile(const QueryPlan& q, Compiled& c) const;
  // readFields from the keys of the composite index the query walks, when its
  // walk answers the whole filter in result order and the names are integer
  // parts of its key (no stored object read); false, nothing given, otherwise.
  bool readKeyFields(const Txn& txn, const QueryPlan& query,
                     std::span<const PropertyLayout* const> props,
                     std::vector<FieldValue>& values, const FieldsFn& fn) const;
  // Picks the composite index that serves the filter and sort best, if any.
  void pickComposite(Compiled& c, bool hasLimit) const;
  void insertIndexEntry(WriteTxn& txn, const IndexState& ix, std::int64_t id,
                        std::span<const std::byte> bytes, bool above = false);
  std::optional<std::int64_t> lastId(const Txn& txn) const;
  std::int64_t nextId(const Txn& txn) const;
  // Gives each candidate that passes to sink, until it returns false.
  using HitSink = std::function<bool(const Hit&)>;
  void collect(const Txn& txn, const Compiled& c, const HitSink& sink) const;
  // A fields-only read along a composite index whose entries carry every
  // named property and answer the whole filter; false when none does. give
  // reads an object whose carried text the index cannot name.
  bool readCarried(const Txn& txn, const Compiled& c, std::span<const PropertyLayout* const> props,
                   std::vector<FieldValue>& values, const FieldsFn& fn,
                   const std::function<void(const Hit&)>& give) const;

  ObjectDb& db_;
  CollectionSchema schema_;
  OffsetsTable offsets_;
  std::vector<PropertyLayout> properties_;  // by property id
  std::vector<IndexState> indexes_;
  std::vector<CompositeState> composites_;
  std::vector<IndexKey> keyScratch_;  // old keys of a replaced object
  std::vector<IndexValue> valueScratch_;  // its old composite entries' values
  unsigned dataDbi_ = 0;
  unsigned metaDbi_ = 0;
  // The composite index that holds the objects (-1: none), and whether the
  // objects' table holds places in its order rather than the objects' bytes.
  int holder_ = -1;
  bool placed_ = false;
  unsigned placedDbi_ = 0;  // place -> the object's bytes
  // How many objects did not decode when rebuildEntries last rebuilt the entries; none before.
  std::optional<std::size_t> undecodedAtRebuild_;
  // Whether rebuildEntries decoded every object whole, each one its id table led to.
  bool decodedWhole_ = false;
};

}  // namespace zelvora::objectdb
