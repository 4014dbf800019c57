#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/structure.h"
#include "domain/models/user_account.h"

namespace zelvora {

// The local database as a whole, for start-up and the shell: opening it, the
// session's records, the changes not yet accepted, and the logout's clearing.
// The screens reach the database through these and the other services only.
class LocalStoreServices {
 public:
  // Opens the local database in `directory` and registers it, unless one is
  // registered. Throws what opening throws. onIndexBuild is told the progress
  // of indexes built meanwhile (objects done, of total). A sign-out whose
  // compaction did not finish (its mark, or the compaction's copy, is there)
  // is finished first: the file is compacted before anything reads it.
  static void open(const std::filesystem::path& directory,
                   std::function<void(std::size_t, std::size_t)> onIndexBuild = {});
  // Lets the registered database go (it closes once no one holds it).
  static void close();
  // Calls notice each time a stored record that does not read is first left
  // out of what the registered database gives (the database logs which); it
  // may be called while a read runs.
  static void onRecordLeftOut(std::function<void()> notice);
  // The same for a change not yet sent whose record cannot be read (kept aside).
  static void onChangeLeftOut(std::function<void()> notice);
  // Rebuilds the registered database's id tables and indexes from its records
  // where they do not match them; for a database whose pages passed their
  // check. A failure is logged: the reads leave such records out meanwhile.
  static void mendEntries();
  // Puts back the changes not yet sent that the mend set aside and that still read as their
  // records (PendingChanges::putBackSetAside). A failure is logged.
  static void putBackSetAside();
  // The collections the registered database repaired since it opened (ObjectDb::repaired).
  static std::vector<std::string> repaired();
  // How many records of what this open repaired do not decode (ObjectDb::undecodedAfterRepair);
  // none without a database. Throws what the read throws.
  static std::size_t undecodedAfterRepair();
  // What a repair kept aside (ObjectDb::setAside): how many records, and whether changes not yet
  // sent may be among them (a mark kept aside, or a pending record of that collection not stored).
  struct KeptAside {
    std::size_t records = 0;
    bool unsentAmong = false;
  };
  static KeptAside keptAside();
  // The stored record of this id, else an empty one (also for id 0).
  static Structure storedStructure(std::int64_t id);
  static UserAccount storedUser(std::int64_t id);
  // The stored user of this id; none when there is none or it cannot be read
  // (logged).
  static std::optional<UserAccount> findUser(std::int64_t id);
  // Local changes the backend has not accepted, in the collections named.
  static std::size_t pendingRecordCount(const std::vector<std::string>& collections);
  // Empties every collection in one write (the pages hear of it through the
  // store's report), then compacts the file so nothing cleared stays
  // readable; a failed compaction is logged. The two are one step: a mark
  // written before the clearing commit stays until the compaction is done, so
  // a later open finishes it.
  static void clearAll();
  // The mark of a sign-out not yet compacted, beside the database `file`.
  static std::filesystem::path signOutMark(const std::filesystem::path& file);
  // Called between the clearing commit and the compaction, where set (tests).
  static inline std::function<void()> afterClearing;
  // What kind of failure an open threw.
  static bool isReadOnly(const std::exception& error);
  static bool isDiskFull(const std::exception& error);
};

}  // namespace zelvora
