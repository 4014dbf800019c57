/*
 * Opens, registers, repairs and empties the local database, which lives in the service locator and
 * is looked up anew by the calls that use it. Without a registered database they do nothing or
 * give an empty result, so open comes first. A sign-out writes a mark file, clears the records,
 * compacts the file and then removes the mark. If that is cut short, the next open sees the mark
 * or a leftover copy and compacts before it registers the database.
 */
#include "infrastructure/dal/services/local_store_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "core/data_folder.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/service_locator.h"
#include "domain/providers/password_changes.h"
#include "domain/providers/pending_changes.h"
#include "domain/store/local_database.h"
#include "domain/store/pending_change.h"
#include "platform/objectdb/disk_error.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {
namespace {

// Null until open has registered a database and again after close. The shared pointer a caller
// holds keeps the database alive for its own work, even if close runs meanwhile.
std::shared_ptr<objectdb::ObjectDb> localStoreDatabase() {
  return ServiceLocator::instance().find<objectdb::ObjectDb>();
}

// A missing record and id 0 both give a default R, so callers cannot tell them apart. Nothing is
// caught here: a read that throws reaches the caller of storedStructure or storedUser, unlike in
// findUser.
template <class R>
R localStoreRecord(std::int64_t id) {
  const auto db = localStoreDatabase();
  if (!db || id == 0) return R{};
  return db->collection<R>().get(id).value_or(R{});
}

}  // namespace

namespace {

// Whether `path` is there, links not followed.
bool present(const std::filesystem::path& path) {
  // With lstat a symbolic link counts as present even when its target is gone. Any failure of the
  // call, not just a missing file, answers false.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Leaves the sign-out's mark, on disk before the clearing commit.
void markSignOut(const std::filesystem::path& file) {
  const std::filesystem::path mark = LocalStoreServices::signOutMark(file);
  // Only the file's existence matters, so nothing is written into it and a mark left from before
  // is simply opened again. O_NOFOLLOW makes the open fail if a symbolic link stands under that
  // name.
  const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    logError("disconnect: the sign-out's mark could not be written: " + mark.string());
    // Returning does not stop clearAll: the records are still cleared, but after a crash the next
    // open has only a leftover compaction copy to go by.
    return;
  }
  ::fsync(fd);
  ::close(fd);
  // Syncing the file does not cover its name in the folder. Without this second sync, a power cut
  // could lose the new entry although the file itself had been flushed.
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// Locks the store file `file`, made or replaced by this program, for its life (where the single
// start holds the data folder); false where another program holds it.
bool lockStoreFile(const std::filesystem::path& file) {
  // Only kHeldElsewhere counts as a refusal; any other answer from lockStore lets the caller go
  // on. The lock is asked for by bare file name, without the folder.
  if (data_folder::lockStore(file.filename().string()) != data_folder::StoreLock::kHeldElsewhere) {
    return true;
  }
  logError("The database is held by another program, reached by another name: " + file.string());
  return false;
}

// Compacts `db` and takes the sign-out's mark away; a failure is logged and the mark stays.
void compactSignedOut(objectdb::ObjectDb& db) {
  // The steps run in a fixed order: compact, lock the file now in place, then remove the mark. The
  // mark goes last because an exception before the unlink must leave it for the next open to find.
  try {
    db.compact();
    // The copy now stands in the file's place.
    lockStoreFile(db.filePath());
    ::unlink(LocalStoreServices::signOutMark(db.filePath()).c_str());
  } catch (const std::exception& e) {
    logError("disconnect: " + errorText(e));
  }
}

}  // namespace

void LocalStoreServices::open(const std::filesystem::path& directory,
                              std::function<void(std::size_t, std::size_t)> onIndexBuild) {
  ServiceLocator& locator = ServiceLocator::instance();
  // A second call returns here without looking at its arguments, so another directory has no
  // effect until close has removed the registered database.
  if (locator.find<objectdb::ObjectDb>()) return;
  // Until the last line only this local pointer holds the database. An exception on the way
  // therefore registers nothing and lets the database go.
  std::shared_ptr<objectdb::ObjectDb> db =
      store::openLocalDatabase(directory, std::move(onIndexBuild));
  const std::filesystem::path file = db->filePath();
  // Either sign is enough. For a file named a.db the names looked for are a.db-signing-out, left
  // by clearAll, and a.db.compact, left by a compaction that was cut short.
  if (present(signOutMark(file)) || present(file.string() + ".compact")) {
    logLine("A sign-out or a compaction did not finish: the database is compacted first");
    compactSignedOut(*db);
  }
  // Comes after the compaction because that puts another file in place, and before the
  // registration so that a store held elsewhere never reaches the locator.
  if (!lockStoreFile(file)) {
    throw std::runtime_error("The database is open in another program, reached by another name");
  }
  locator.put(std::move(db));
}

void LocalStoreServices::close() { ServiceLocator::instance().remove<objectdb::ObjectDb>(); }

void LocalStoreServices::onRecordLeftOut(std::function<void()> notice) {
  const auto db = localStoreDatabase();
  if (!db) return;
  // The listener belongs to this database object, so it has to be set again after a close and a
  // new open. The collection name and id the database passes are dropped; notice only learns that
  // it happened.
  db->setUnreadableListener(
      [notice = std::move(notice)](const std::string&, std::int64_t) { notice(); });
}

void LocalStoreServices::onChangeLeftOut(std::function<void()> notice) {
  const auto db = localStoreDatabase();
  if (!db) return;
  db->setUnsentListener(
      [notice = std::move(notice)](const std::string&, std::int64_t) { notice(); });
}

void LocalStoreServices::mendEntries() {
  const auto db = localStoreDatabase();
  if (!db) return;
  try {
    db->mendEntries();
  } catch (const std::exception& e) {
    logError(std::string("The database's entries could not be mended: ") + e.what());
  }
}

void LocalStoreServices::putBackSetAside() {
  const auto db = localStoreDatabase();
  if (!db) return;
  try {
    // Works on what mendEntries set aside, so it has something to put back only once the mend has
    // run.
    PendingChanges::putBackSetAside(*db);
  } catch (const std::exception& e) {
    logError(std::string("The changes set aside could not be put back: ") + e.what());
  }
}

std::vector<std::string> LocalStoreServices::repaired() {
  const auto db = localStoreDatabase();
  return db ? db->repaired() : std::vector<std::string>{};
}

std::size_t LocalStoreServices::undecodedAfterRepair() {
  const auto db = localStoreDatabase();
  return db ? db->undecodedAfterRepair() : 0;
}

LocalStoreServices::KeptAside LocalStoreServices::keptAside() {
  KeptAside out;
  const auto db = localStoreDatabase();
  if (!db) return out;
  try {
    // The entries, the pending marks and the records are compared inside one read transaction.
    // With three entries of which the second is a PendingChange, records ends at 3 and unsentAmong
    // turns true at the second.
    db->read([&](const objectdb::Txn& txn) {
      for (const objectdb::ObjectDb::SetAside& entry : db->setAside(txn)) {
        ++out.records;
        // Once the flag is set it cannot change back, so the remaining entries are only counted
        // and the pending lookups are spared.
        if (out.unsentAmong) continue;
        if (entry.collection == PendingChange::kClassName) {
          out.unsentAmong = true;
          continue;
        }
        for (const auto& [id, version] : PendingChanges::of(txn, entry.collection)) {
          // A pending mark whose record is absent from the collection suggests that the record is
          // among those kept aside. The check asks for the raw bytes and does not decode them.
          if (!db->collectionCore(entry.collection).getBytes(txn, id)) {
            out.unsentAmong = true;
            break;
          }
        }
      }
    });
  } catch (const std::exception& e) {
    // out is filled as the loop runs, so after a failure the caller gets what had been counted up
    // to that point.
    logError(std::string("What the repair kept aside could not be counted: ") + e.what());
  }
  return out;
}

Structure LocalStoreServices::storedStructure(std::int64_t id) {
  return localStoreRecord<Structure>(id);
}

UserAccount LocalStoreServices::storedUser(std::int64_t id) {
  return localStoreRecord<UserAccount>(id);
}

std::optional<UserAccount> LocalStoreServices::findUser(std::int64_t id) {
  const auto db = localStoreDatabase();
  if (!db || id == 0) return std::nullopt;
  try {
    return db->collection<UserAccount>().get(id);
  } catch (const std::exception& e) {
    // typeid on the reference names the exception type actually thrown, which the caught
    // std::exception would otherwise hide in the log.
    logError(std::string("findUser ") + typeid(e).name() + ": " + e.what());
    return std::nullopt;
  }
}

std::size_t LocalStoreServices::pendingRecordCount(const std::vector<std::string>& collections) {
  const auto db = localStoreDatabase();
  if (!db) return 0;
  // All the names are counted within one transaction: 2 pending changes in one collection and 3 in
  // another give 5. A name listed twice is counted twice, and a read that throws reaches the
  // caller.
  return db->read([&](const objectdb::Txn& txn) {
    std::size_t count = 0;
    for (const std::string& name : collections) count += PendingChanges::of(txn, name).size();
    return count;
  });
}

void LocalStoreServices::clearAll() {
  const auto db = localStoreDatabase();
  if (!db) return;
  // Until the compaction is done, the next open finishes it.
  markSignOut(db->filePath());
  // Not caught here: a failed write goes to the caller before the password changes are dropped or
  // the file is compacted.
  db->write([&](objectdb::WriteTxn& txn) { db->clearAll(txn); });
  // The changes they went with are gone.
  if (const auto passwords = PasswordChanges::shared(false)) passwords->clear();
  // An exception from the hook leaves the records cleared and the mark in place but the file not
  // compacted, which is the state open has to finish.
  if (afterClearing) afterClearing();
  // The file still holds the cleared records in its freed pages.
  compactSignedOut(*db);
}

// Writing, finding and removing the mark all go through this one name, so a change here keeps them
// in step but no longer finds marks left under the old name.
std::filesystem::path LocalStoreServices::signOutMark(const std::filesystem::path& file) {
  return file.string() + "-signing-out";
}

bool LocalStoreServices::isReadOnly(const std::exception& error) {
  // The pointer form of dynamic_cast gives null for another type instead of throwing, and it also
  // accepts classes derived from the one named.
  return dynamic_cast<const objectdb::ReadOnlyError*>(&error) != nullptr;
}

bool LocalStoreServices::isDiskFull(const std::exception& error) {
  return dynamic_cast<const objectdb::DiskFullError*>(&error) != nullptr;
}

}  // namespace zelvora
