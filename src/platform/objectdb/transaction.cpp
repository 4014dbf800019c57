/*
 * Opens and ends LMDB transactions and keeps the ObjectDb told of each one opened, moved or ended.
 * Both commit and abort go through end, which parks one finished read handle in the database for
 * the next read to renew. A write transaction also gathers its changes and reports them after a
 * successful commit.
 */
#include "platform/objectdb/transaction.h"

#include <lmdb.h>

#include <utility>

#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db.h"

namespace zelvora::objectdb {

Txn::Txn(ObjectDb& db, bool write) : db_(&db), write_(write) {
  if (!db.isOpen()) throw ObjectDbError("The database is closed");
  if (write && db.activeWrite()) throw ObjectDbError("A write transaction is already open");
  // The spare is taken out of the database before renewal, so a handle aborted on failure is not
  // found there again.
  if (!write && db.spareRead_) {
    // The handle of an ended read, renewed: no new handle allocated.
    MDB_txn* spare = std::exchange(db.spareRead_, nullptr);
    const int rc = mdb_txn_renew(spare);
    if (rc != MDB_SUCCESS) mdb_txn_abort(spare);
    lmdb::check(rc, "Starting a read transaction");
    txn_ = spare;
  } else {
    lmdb::check(mdb_txn_begin(db.env(), nullptr, write ? 0 : MDB_RDONLY, &txn_),
                write ? "Starting a write transaction" : "Starting a read transaction");
  }
  db.txnOpened(this);
}

Txn::Txn(Txn&& other) noexcept
    : db_(other.db_), txn_(other.txn_), write_(other.write_), failed_(other.failed_) {
  // Leaves the source's destructor nothing to end.
  other.txn_ = nullptr;
  if (txn_) db_->txnMoved(&other, this);
}

Txn::~Txn() {
  try {
    end(false);
  } catch (...) {
  }
}

MDB_txn* Txn::handle() const {
  if (!txn_) throw ObjectDbError("The transaction is closed");
  if (failed_) throw ObjectDbError("The write transaction has failed; it can only be aborted");
  return txn_;
}

void Txn::end(bool commit) {
  if (!txn_) return;
  MDB_txn* t = txn_;
  // Cleared first because LMDB frees the handle even when the commit fails; a second end then does
  // nothing.
  txn_ = nullptr;
  db_->txnEnded(this);
  if (commit) {
    int rc = mdb_txn_commit(t);
    // An I/O error on a full disk is reported as lack of space.
    if (rc == EIO && lmdb::diskIsFull(db_->options().directory.string())) rc = ENOSPC;
    lmdb::check(rc, "Committing");
  } else if (!write_ && !db_->spareRead_) {
    // Kept for the next read: its snapshot is let go, its handle and reader slot stay.
    mdb_txn_reset(t);
    db_->spareRead_ = t;
  } else {
    mdb_txn_abort(t);
  }
}

void WriteTxn::commit() {
  if (failed_) {
    end(false);
    throw ObjectDbError("The write transaction has failed; nothing of it since its last commit "
                        "was stored");
  }
  if (!txn_) throw ObjectDbError("The transaction is closed");
  end(true);
  if (!changes_.empty()) {
    Changes committed = std::move(changes_);
    // Emptied before reporting, so the next commit cannot report these changes again.
    changes_ = {};
    db_->reportCommit(committed);
  }
}

void WriteTxn::commitAndContinue() {
  commit();
  // A new LMDB transaction: a handle fetched before the commit is no longer valid.
  lmdb::check(mdb_txn_begin(db_->env(), nullptr, 0, &txn_), "Starting a write transaction");
  db_->txnOpened(this);
}

void WriteTxn::noteStored(const std::string& collection, std::int64_t id) {
  // Checked at noting time, so changes made before the first listener are not reported.
  if (db_->hasCommitListeners()) changes_.note(collection, id);
}

void WriteTxn::noteCleared(const std::string& collection) {
  if (db_->hasCommitListeners()) changes_.noteCleared(collection);
}

}  // namespace zelvora::objectdb
