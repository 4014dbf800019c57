#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/objectdb/collection_core.h"
#include "platform/objectdb/offsets_table.h"
#include "platform/objectdb/schema.h"
#include "platform/objectdb/transaction.h"

struct MDB_env;

namespace zelvora::objectdb {

template <class T>
class Collection;
template <class T>
class Query;

// An open object database: one LMDB environment holding the collections it
// was opened with. Single-threaded: every call comes from the thread that
// opened it.
class ObjectDb {
 public:
  struct Options {
    std::filesystem::path directory;
    std::string name = "default";  // the file is <directory>/<name>.mdb
    std::size_t maxSizeMiB = 1024;
    // Relaxed: a system crash may undo the last commits, never corrupt the file.
    bool relaxedDurability = true;
    // Told the progress of indexes built at open (objects read, of the collection's).
    std::function<void(std::size_t done, std::size_t total)> onIndexBuild = {};
  };

  // Opens (creating when needed) the database with the given schemas. Assigns
  // and persists the slot layout of every type, opens and (re)builds indexes.
  static std::unique_ptr<ObjectDb> open(const Options& options,
                                        std::vector<CollectionSchema> schemas);
  // Reads, without writing, every page of the file's trees: the free list, the main database,
  // every collection and index (checkFilePages). Where another process has the store open, the
  // pages of the commit that a read transaction holds in LMDB's lock table (checkHeldCommit), so
  // its commits reuse none of them meanwhile; else the raw file without LMDB, and a file that
  // fails so is read again through a held commit (another process may have opened it and
  // written meanwhile). Throws ObjectDbError naming what is damaged; a file whose older meta
  // page alone is damaged passes, as open() mends it. A missing file passes. Damaged databases
  // that the records rebuild (indexes, the id table of objects at their places) pass too: their
  // names are returned, and the next open of the file in this process drops them, their pages
  // unread, and rebuilds them from the records; so do databases of records with nodes to read
  // afresh (FilePages::toSalvage), and the collections whose entries name other places than
  // their objects lie at (FilePages::entriesOff), which the whole check and the mend see to.
  static std::vector<std::string> checkFile(const std::filesystem::path& file);
  // Decodes every stored record of the file's collections named in `schemas`, as a read of the
  // application would, and compares each one's id table and indexes with its records, without
  // writing: the file is opened read-only. Throws RecordDecodeError naming the first record that
  // does not decode, EntriesMismatchError for entries that do not match their records,
  // ObjectDbError for what LMDB reports. Pages are trusted: run checkFile first. A missing file
  // passes.
  static void checkRecords(const std::filesystem::path& file,
                           const std::vector<CollectionSchema>& schemas);
  // checkFile, then checkRecords, on one commit of the file. Where the store may be open in
  // another process (its lock file exists), both read the commit a read transaction holds in
  // LMDB's lock table, which no commit of that process reuses meanwhile (checkHeldCommit).
  // Damaged databases that the records rebuild go to `toRebuild` before the records are read,
  // and are left out of their comparison.
  static void checkStore(const std::filesystem::path& file,
                         const std::vector<CollectionSchema>& schemas,
                         std::vector<std::string>* toRebuild = nullptr);
  // How many records the file's collection `name` holds, from its database's record alone (none
  // of its pages read), the file opened read-only; 0 for a collection the file does not hold.
  // Throws ObjectDbError where LMDB refuses the file.
  static std::size_t storedCount(const std::filesystem::path& file, const std::string& name);
  // The same where the collection's tree is whole and holds that many records (wholeTreeEntries);
  // none where its pages or nodes are damaged, or disagree with its record.
  static std::optional<std::size_t> provenCount(const std::filesystem::path& file,
                                                const std::string& name);
  // Compares each collection's id table and indexes with its records and, where they differ,
  // rebuilds them from the records in one write transaction (CollectionCore::rebuildEntries).
  // For a file whose check passed (checkStore): a store of an earlier version, whose
  // descriptions carry no proof, is given their proofs as they are. The names of the collections
  // mended.
  std::vector<std::string> mendEntries();
  // Whether the file's descriptions (its format, its layouts) carry no proof: a store of an
  // earlier version, to be checked whole before mendEntries proves them. False for a new file,
  // or one that cannot be read.
  static bool describedWithoutProofs(const std::filesystem::path& file);
  // The schemas among `schemas` whose layouts, their embedded types' too, the file proves (a
  // store of an earlier version proves all): the collections a refused store can still be read
  // by. Throws CatalogueError where the format value itself fails its proof.
  static std::vector<CollectionSchema> provenSchemas(const std::filesystem::path& file,
                                                     const std::vector<CollectionSchema>& schemas);
  // The collections this database repaired since it opened: a database of theirs written afresh
  // (salvageTree) or dropped and rebuilt, or their entries rebuilt from their records.
  const std::vector<std::string>& repaired() const { return repaired_; }
  void noteRepaired(const std::string& collection);
  // Whether the open under way wrote a database of the collection's records afresh (salvage):
  // its entries are then rebuilt once, as it is set up.
  bool salvagedAtOpen(const std::string& collection) const {
    return salvagedAtOpen_.contains(collection);
  }
  // The proof of this open's repairs: how many records of the collections repaired do not
  // decode, from the decode each rebuild made of them (one pass of their own where none ran).
  std::size_t undecodedAfterRepair();
  ~ObjectDb();
  ObjectDb(const ObjectDb&) = delete;
  ObjectDb& operator=(const ObjectDb&) = delete;

  // Aborts open transactions and closes the environment.
  void close();
  bool isOpen() const { return env_ != nullptr; }
  const Options& options() const { return options_; }
  // <directory>/<name>.mdb
  std::filesystem::path filePath() const;

  // Rewrites the file with the pages in use only, so that nothing removed
  // stays readable in it, and opens it again. No transaction may be open;
  // collections and queries stay valid. Throws ObjectDbError on failure; the
  // database is then open on the file as it was, unless it cannot be opened.
  void compact();

  // Throws ObjectDbError when a write transaction is already open.
  WriteTxn beginWrite();
  ReadTxn beginRead();
  // The open write transaction, or nullptr.
  WriteTxn* activeWrite() const { return activeWrite_; }

  // Runs fn(WriteTxn&) and commits. When fn throws, what it wrote since it last committed
  // (WriteTxn::commitAndContinue; all of it when it never did) is not stored.
  template <class F>
  auto write(F&& fn) {
    WriteTxn txn = beginWrite();
    if constexpr (std::is_void_v<std::invoke_result_t<F, WriteTxn&>>) {
      fn(txn);
      txn.commit();
    } else {
      auto result = fn(txn);
      txn.commit();
      return result;
    }
  }
  // Runs fn(const Txn&) in the open write transaction, or in a new read one.
  template <class F>
  decltype(auto) read(F&& fn) {
    if (activeWrite_) return fn(static_cast<const Txn&>(*activeWrite_));
    ReadTxn txn = beginRead();
    return fn(static_cast<const Txn&>(txn));
  }

  // Throws ObjectDbError for a collection the database was not opened with,
  // or one holding records of another type.
  template <class T>
  Collection<T> collection(std::string_view name);
  // The collection of records T (the first one opened with that type).
  template <class T>
  Collection<T> collection();
  CollectionCore& collectionCore(std::string_view name);
  CollectionCore& collectionCore(std::type_index recordType);
  const std::vector<std::unique_ptr<CollectionCore>>& collections() const { return collections_; }

  const EmbeddedOffsets& embeddedOffsets() const { return embeddedOffsets_; }

  // Bytes of every collection and index.
  std::uint64_t sizeInBytes(const Txn& txn) const;
  // Empties every collection, and drops what the mend set aside.
  void clearAll(WriteTxn& txn);

  // An object the mend (or a pull, for a change not yet sent that does not decode) set aside:
  // its collection, its whole key (its place or its id; a key of other bytes where the mend
  // found one) and its bytes.
  struct SetAside {
    std::string collection;
    std::string key;
    std::string bytes;
  };
  std::vector<SetAside> setAside(const Txn& txn) const;

  // Called after each committed write transaction that changed records, on
  // the thread that committed it, with what it changed. Returns the
  // listener's key for removeCommitListener.
  using CommitListener = std::function<void(const Changes&)>;
  std::uint64_t addCommitListener(CommitListener listener);
  void removeCommitListener(std::uint64_t key);
  bool hasCommitListeners() const { return !listeners_.empty(); }
  void reportCommit(const Changes& changes);

  // A stored record that does not decode is left out of every read (a get
  // finds nothing, a query passes over it). The first time each one is, a
  // line naming its collection and id goes to the error console and the
  // listener is told.
  using UnreadableListener = std::function<void(const std::string& collection, std::int64_t id)>;
  void setUnreadableListener(UnreadableListener listener) { unreadable_ = std::move(listener); }
  // `reason` ends the line: why it does not decode, or that its entries do not lead to it, or
  // lead to it wrongly (left out until mendEntries rebuilds them).
  void leaveOut(const std::string& collection, std::int64_t id, const std::string& reason);
  // A change not yet sent whose record cannot be read (its bytes set aside): the first time each
  // one is, a line goes to the error console and this listener is told.
  void setUnsentListener(UnreadableListener listener) { unsentUnread_ = std::move(listener); }
  void leaveOutChange(const std::string& collection, std::int64_t id);
  // Marks of changes not yet sent that the repair kept aside and that cannot be read: how many
  // goes to the error console, and the listener of leaveOutChange is told (id 0).
  void leaveOutMarks(std::size_t count);

  MDB_env* env() const { return env_; }
  // The one write area of a put, reused between puts.
  std::byte* writeArea(std::size_t bytes);
  void releaseWriteArea();

 private:
  // checkRecords on the commit `txn` reads; the databases named in `unread` are not read.
  // The collections whose records lie in a database of `salvaged` are not read.
  static void checkRecordsIn(MDB_txn* txn, const std::vector<CollectionSchema>& schemas,
                             const std::vector<std::string>& unread = {},
                             const std::vector<std::string>& salvaged = {});
  explicit ObjectDb(Options options) : options_(std::move(options)) {}
  void openEnvironment();
  // Writes each named database of records afresh from what its damaged pages hold
  // (salvageTree), before anything else of the file is written: a record only where its bytes
  // decode whole as an object of its collection (`schemas`); what it cannot place is kept aside.
  void salvage(const std::vector<std::string>& names,
               const std::vector<CollectionSchema>& schemas);
  // Removes the records of databases the records rebuild from the main database, their pages
  // unread (LMDB walks a database's pages to drop it, and these are damaged; they stay unused
  // until a compaction leaves them behind), and the definitions of those that are indexes: the
  // open builds each afresh.
  void dropUnread(const std::vector<std::string>& names);
  // Drops every entry of what the mend set aside.
  void clearSetAside(WriteTxn& txn);
  void setUp(std::vector<CollectionSchema> schemas);
  // Writes every database's entries to a new file `copy`, the pages in use only; an LMDB code.
  int copyByEntries(const std::filesystem::path& copy);
  // Opens the collections' databases again in a reopened environment.
  void reattach();

  friend class Txn;
  friend class WriteTxn;
  void txnOpened(Txn* txn);
  void txnMoved(Txn* from, Txn* to);
  void txnEnded(Txn* txn);

  Options options_;
  MDB_env* env_ = nullptr;
  std::size_t maxDbs_ = 1;
  unsigned metaDbi_ = 0;
  std::vector<std::unique_ptr<CollectionCore>> collections_;
  EmbeddedOffsets embeddedOffsets_;
  std::vector<Txn*> openTxns_;
  WriteTxn* activeWrite_ = nullptr;
  // An ended read transaction's handle, reset, renewed by the next read.
  MDB_txn* spareRead_ = nullptr;
  void dropSpareRead();
  struct AreaFree {
    void operator()(std::byte* p) const;
  };
  std::unique_ptr<std::byte, AreaFree> area_;
  std::vector<std::pair<std::uint64_t, CommitListener>> listeners_;
  std::uint64_t nextListener_ = 1;
  UnreadableListener unreadable_;
  UnreadableListener unsentUnread_;
  std::set<std::pair<std::string, std::int64_t>> leftOut_;
  std::set<std::pair<std::string, std::int64_t>> changesLeftOut_;
  std::vector<std::string> repaired_;
  std::set<std::string> salvagedAtOpen_;
  std::size_t areaSize_ = 0;
};

}  // namespace zelvora::objectdb

// The typed collections and queries complete this header.
#include "platform/objectdb/collection.h"  // IWYU pragma: export
#include "platform/objectdb/query.h"       // IWYU pragma: export
