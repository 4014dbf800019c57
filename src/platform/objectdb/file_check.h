#pragma once

// The database file's pages read by the engine itself, without LMDB. LMDB trusts every page it
// reads: a damaged branch page can crash it, and a free list naming a page still in use makes
// the next write overwrite records. These functions read the raw file to find such damage
// before LMDB is given the file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MDB_env;
struct MDB_txn;

namespace zelvora::objectdb {

// What the check read of a file that passed it.
struct FilePages {
  std::uint32_t pageSize = 0;
  // The meta page LMDB opens the file on (0 or 1), its transaction id and last page.
  int newestMeta = 0;
  std::uint64_t txnId = 0;
  std::uint64_t lastPage = 0;
  // The other meta page is damaged; LMDB refuses such a file until it is mended
  // (mendOlderMetaPage).
  bool olderMetaDamaged = false;
  // Pages of the trees and of the free list; the highest page in use, which the file must hold
  // (free pages after it need not be in the file).
  std::uint64_t lastUsedPage = 0;
  std::uint64_t usedPages = 0;
  std::uint64_t freePages = 0;
  // Databases the records rebuild (the indexes, and the id table of a collection whose objects
  // lie at their places) that are damaged: no reason to refuse the file. Their pages count
  // neither in use nor free; the open drops them unread and rebuilds them (ObjectDb::checkFile).
  std::vector<std::string> toRebuild;
  // Databases of records (objects) whose tree is whole but some of whose leaf nodes are not:
  // a header that does not fit its room, or a key out of order. No reason to refuse the file:
  // the open writes each afresh from what its pages hold (salvageTree), keeping aside what it
  // cannot place. The check of the records leaves their collections out.
  std::vector<std::string> toSalvage;
  // Collections at their places whose id table or holding index, though its pages are whole,
  // names other places than the objects lie at: no reason to refuse; the whole check compares
  // their entries with their records, and the mend rebuilds them.
  std::vector<std::string> entriesOff;
};

// Reads both meta pages and every page of every tree the newest one reaches: the free list, the
// main database and each sub-database it names (with their duplicate values and overflow
// pages). Checks each page's number, kind and bounds, the order of keys, that no page is
// reached twice or is both in use and free, that the free list names only pages that may be
// reused, that every page in use lies in the file, and that each database's record (depth,
// entries, pages) matches its tree. Never writes the file and never ends the process; time
// linear in the file, memory two bits a page. Throws ObjectDbError naming what failed, or
// ReadOnlyError when the file cannot be read; damage inside a database the records rebuild is
// told in FilePages::toRebuild instead.
FilePages checkFilePages(const std::filesystem::path& file);

// What salvageTree made of a leaf node: read whole; read with one field of its header mended
// (the key of the size the collection gives its keys, the value filling the node's room); split
// as its header says, within its room, to be kept aside; or naming overflow pages that another
// node of the tree, another tree or the free list claims too, to be kept aside.
enum class Salvaged { whole, mended, aside, claimedTwice };

// A leaf node as salvageTree reads it; the bytes are valid during the call.
struct SalvagedNode {
  std::string_view key;
  // What its value may be (whole, mended), the likeliest first: as its header gives it, then as
  // long as the node's room allows with and without the room's last byte (LMDB pads a node to
  // an even size). The first that decodes is the value.
  std::vector<std::string_view> values;
  // What is kept aside where no value is taken: the value its overflow run holds where that
  // run is found and no other node, tree or the free list claims it, else every byte of its
  // node after the key.
  std::string_view aside;
  Salvaged how = Salvaged::aside;
};
using SalvagedEntry = std::function<void(const SalvagedNode& node)>;

// The entries of a records database (FilePages::toSalvage) as the file's pages hold them, read
// without LMDB: `record` is the database's record in the main database. Each leaf node, in the
// order of its tree, goes to `entry`. Reads the tree's pages, each node through its room, and
// walks the file's other trees and free list for the pages they claim: an overflow run that
// something else claims too is given to no node. Throws ObjectDbError where the tree itself
// cannot be walked.
void salvageTree(const std::filesystem::path& file, std::string_view name,
                 std::string_view record, const SalvagedEntry& entry);

// How many entries a database holds, from its record in the main database, where its tree's
// pages and nodes are whole and agree with that record; none otherwise. Reads only that tree.
std::optional<std::uint64_t> wholeTreeEntries(const std::filesystem::path& file,
                                              std::string_view record);

// As checkFilePages, for the commit that the read transaction `txn` of an environment opened with
// openShared holds: LMDB keeps its pages from reuse while the transaction lasts, so another
// process may write the store meanwhile. The other meta page is judged only when it holds an
// earlier commit. Where a writer has already written the commit's meta page again, the
// transaction is renewed on the newest commit and that one is read.
FilePages checkHeldCommit(const std::filesystem::path& file, MDB_txn* txn);

// Where the older meta page is damaged and the newest is whole, with trees that pass
// checkFilePages, writes the older page again as a copy of the newest with the transaction id
// before it: LMDB then opens the file on the newest commit, losing nothing. The copy names the
// newest commit's pages, which LMDB frees only in a later commit and reuses only in one after
// that, when the first has already written this meta page again. Returns whether it wrote; a
// file it cannot mend is left as it was, for LMDB to refuse.
bool mendOlderMetaPage(const std::filesystem::path& file);

// LMDB opened read-only on `file` (closed with mdb_env_close), with no lock file and nothing
// written: a full disk or a folder that cannot be written is no reason to fail. A file whose
// older meta page alone is damaged (which LMDB refuses until mendOlderMetaPage has run) is read
// through its newest one as it will be once mended. Throws ObjectDbError when LMDB refuses it.
MDB_env* openForReading(const std::filesystem::path& file, unsigned maxDbs);

// LMDB opened read-only on `file` through its lock file, for a store that may be open elsewhere:
// its read transactions take reader slots, so no commit of another process reuses their pages.
// None where there is no lock file (nobody has the store open; openForReading), where this
// process has the store open (noteOpened: a second environment of one file in a process ends
// the first one's reader slots and locks as it closes), or where LMDB refuses the file or its
// lock file (then openForReading tells why).
MDB_env* openShared(const std::filesystem::path& file, unsigned maxDbs);

// The name a store's tables in this process know `file` by: its canonical path where it has one.
std::string storeKey(const std::filesystem::path& file);

// The stores this process has open, told by ObjectDb from before LMDB opens one until it is
// closed; an open that fails is told closed.
void noteOpened(const std::filesystem::path& file);
void noteClosed(const std::filesystem::path& file);

// Whether a process other than this one has LMDB open on `file`, also where this process has it
// open: each open environment holds a lock on its lock file, and a process never sees its own
// locks. False where there is no lock file; a lock file that cannot be asked counts as open
// elsewhere. The one test of the lock for the start's walk, the record of a clean close and the
// setting aside of a refused store. Each lock file asked keeps one descriptor open for the
// process's life: closing a descriptor of a file ends every lock the process holds on it, its
// own LMDB environment's among them.
bool openElsewhere(const std::filesystem::path& file);

}  // namespace zelvora::objectdb
