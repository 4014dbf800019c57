#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/objectdb/object_db_error.h"

namespace zelvora {

// What keeps a damaged local database from ending the application at each start, and a healthy
// one from being refused. LMDB trusts its pages: a damaged one can end the process by an
// assertion or a bad read, which no exception handler catches. So:
// - every start reads the file's pages before anything writes it (walkPages), and refuses a
//   file that fails (damage inside an index or id table that the records rebuild has it
//   checked and rebuilt instead); a start marks the folder before opening the database and clears the mark
//   once it is ready; a start that finds the mark checks the file first, in a child process
//   that reads it whole, every record decoded;
// - a database is refused only when that check fails (or dies by a crash signal); a check ended
//   by any other signal was interrupted, and runs again at the next start;
// - a crash runs the program again at once with `--after-store-crash=1`, and from the start's
//   check on marks the folder first: that start checks the database and opens it when it
//   passes. A crash soon after such a restart runs the program with `--store-crashed` instead,
//   which only says that Zelvora stopped, so no start loops and none ends by a signal;
// - a refused database can be moved aside, kept under a new name, to start afresh; its changes
//   not yet sent that can be read are carried into the new database by a child process.
namespace store_guard {

// `zelvora --check-store <file>`: the child checks the file and ends with status 0 when it passes.
inline constexpr char kCheckArgument[] = "--check-store";
// `zelvora --carry-pending <file> <folder>`: the child copies the pending changes of `file`
// into a new database in `folder`.
inline constexpr char kCarryArgument[] = "--carry-pending";
inline constexpr char kAfterCrashOption[] = "after-store-crash";
inline constexpr char kCrashedOption[] = "store-crashed";
// A crash within this time of a restart after a crash ends the program.
inline constexpr int kSoonAfterRestartSeconds = 60;

// The file failed its check (or the check crashed on it): the one reason to refuse it.
class CheckFailed : public objectdb::ObjectDbError {
 public:
  using objectdb::ObjectDbError::ObjectDbError;
};

// The check ended by a signal that says nothing of the file (killed, logged out).
class CheckInterrupted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `zelvora --check-store <file> --at-start`: the start's check, for which records that do not
// decode are no reason to refuse the file (each is left out alone where it is read).
inline constexpr char kAtStartArgument[] = "--at-start";

// The child's work: reads every page of the file, then decodes every record. 0 when the file
// passes (or is missing), else 1 with the cause on stderr (2 for a full disk, 3 for a folder that
// cannot be written). At start, a record that does not decode, in a file whose pages are whole,
// ends with 4; damaged indexes or id tables that the records rebuild, with 5.
int runCheck(const char* file, bool atStart = false);

// The walk of the file's pages every start makes before anything writes it, in this process
// (ObjectDb::checkFile): throws CheckFailed when the file fails it, ReadOnlyError when it cannot
// be read. A missing file passes. The damaged databases that the records rebuild, which the next
// open of the file in this process drops and rebuilds.
std::vector<std::string> walkPages(const std::filesystem::path& file);

// Checks `file` with `program` in a child process (a missing file passes); throws what the
// check found: CheckFailed, CheckInterrupted, DiskFullError, ReadOnlyError, or ObjectDbError when
// the child cannot be run. Where it found databases to rebuild, the pages are walked here too,
// for the open to drop them. A check longer than about half a second shows a small window.
void checkInChild(const QString& program, const std::filesystem::path& file);

// The pending changes a refused database holds, as a child could read them.
struct Carried {
  std::size_t pending = 0;  // changes not yet sent
  std::size_t carried = 0;  // of those, the ones whose record was read
  // Their own table is damaged: `pending` counts only the marks read, others may be there.
  bool unproven = false;
};

// The child's work for `--carry-pending`: 0 once the new database and its count are written.
// The marks are counted first, from their database's record where their tree's pages agree with
// it (else the count is unproven), and that count is written before the records are read: a
// file with no mark in a whole table has nothing to carry however damaged, and the count stands
// where reading them fails. Where the table is damaged, what can be read of it is carried.
int runCarry(const char* file, const char* folder);

// Copies the pending changes of `file` into a new database `folder`/<its name>, in a child
// process; none when the child could not even count them, none carried when it failed after.
std::optional<Carried> carryInChild(const QString& program, const std::filesystem::path& file,
                                    const std::filesystem::path& folder);

// Where a start keeps the carried database until the refused one is moved aside.
std::filesystem::path carryFolder(const std::filesystem::path& directory);

// The mark a start leaves in the data folder until it is ready.
std::filesystem::path startMark(const std::filesystem::path& directory);
bool lastStartUnfinished(const std::filesystem::path& directory);
void markStart(const std::filesystem::path& directory);
void clearStartMark(const std::filesystem::path& directory);

// Whether this start follows a crash (`--after-store-crash=<n>` among `arguments`).
bool restartedAfterCrash(const QStringList& arguments);
// `arguments` without `--after-store-crash=<n>` and `--store-crashed`.
QStringList withoutCrashOptions(const QStringList& arguments);

// Replaces this process by `program` with `arguments`, less the crash options; returns only when
// that fails (logged).
void startAgain(const QString& program, const QStringList& arguments);

// Until disarmed, a crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS) runs
// `program` again: with `arguments` and `--after-store-crash=1`, or, when this start followed a
// crash less than kSoonAfterRestartSeconds ago, with `--store-crashed`. Armed as the program
// starts; the handler runs on a signal stack of its own (each thread that may crash sets one,
// useCrashStack).
void armRestartOnCrash(const QString& program, const QStringList& arguments);
// From now on, a crash also marks `directory` as an unfinished start.
void markOnCrash(const std::filesystem::path& directory);
void disarmRestartOnCrash();

// A crash during a repair of the database (the open after a check, the mend, the proof of the
// repair) leaves a mark beside it: the next start offers to set the store aside instead of
// running the repair into the same crash. The mark goes with the store set aside.
std::filesystem::path mendCrashMark(const std::filesystem::path& directory);
bool mendCrashed(const std::filesystem::path& directory);
// From now on until endMending, a crash also leaves the mark.
void startMending(const std::filesystem::path& directory);
void endMending();

// Whether another program has the database of `directory` open, also while this one has it
// open; a lock file that cannot be asked counts as open (objectdb::openElsewhere).
bool openElsewhere(const std::filesystem::path& directory);

// Renames the database file of `directory` (and its lock file) to "<name>.damaged-<time>",
// never deleting it, and clears the mend-crash mark. The new name; none when nothing could be
// moved, or when another program may have the file open (openElsewhere: `inUse` is then set).
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& directory,
                                               bool* inUse = nullptr);

}  // namespace store_guard
}  // namespace zelvora
