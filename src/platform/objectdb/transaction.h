#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/objectdb/changes.h"

struct MDB_txn;

namespace zelvora::objectdb {

class ObjectDb;

// A transaction of an open database, read-only or writing. Transactions are
// scoped values: keep them short and never across a coroutine suspension.
class Txn {
 public:
  Txn(const Txn&) = delete;
  Txn& operator=(const Txn&) = delete;

  ObjectDb& db() const { return *db_; }
  bool isWrite() const { return write_; }
  bool isOpen() const { return txn_ != nullptr; }
  // Throws ObjectDbError when closed or when a write of it has failed.
  MDB_txn* handle() const;

 protected:
  Txn(ObjectDb& db, bool write);
  Txn(Txn&& other) noexcept;
  ~Txn();
  void end(bool commit);

  ObjectDb* db_;
  MDB_txn* txn_ = nullptr;
  bool write_;
  bool failed_ = false;

  friend class ObjectDb;
};

// A read-only snapshot; aborted when it goes out of scope.
class ReadTxn : public Txn {
 public:
  explicit ReadTxn(ObjectDb& db) : Txn(db, false) {}
  ReadTxn(ReadTxn&&) noexcept = default;
  ~ReadTxn() = default;
  void close() { end(false); }
};

// The one write transaction of the database: stores nothing unless committed.
// An operation of it that fails marks it failed: it can then only be aborted,
// so a failing codec or index leaves the database as it was at the last
// commit (commitAndContinue commits the parts before).
class WriteTxn : public Txn {
 public:
  explicit WriteTxn(ObjectDb& db) : Txn(db, true) {}
  WriteTxn(WriteTxn&&) noexcept = default;
  ~WriteTxn() = default;

  // Throws ObjectDbError (and aborts) when the transaction has failed.
  void commit();
  // Commits what is written so far, as commit does, and goes on in a new
  // write transaction: a long write so keeps LMDB's buffers of changed pages
  // (which it holds for reuse while the database is open) to one part's size.
  void commitAndContinue();
  void abort() { end(false); }
  void markFailed() { failed_ = true; }
  bool failed() const { return failed_; }

  // Records a change for the database's commit listeners (none kept when it
  // has no listener).
  void noteStored(const std::string& collection, std::int64_t id);
  void noteCleared(const std::string& collection);

 private:
  Changes changes_;
};

}  // namespace zelvora::objectdb
