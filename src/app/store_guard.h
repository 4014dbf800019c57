#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace zelvora {

// What keeps a damaged local database from ending the application at each start. LMDB trusts
// its pages: a damaged one can end the process by an assertion or a bad read, which no
// exception handler catches. So:
// - a start marks the folder before opening the database and clears the mark once it is ready;
//   a start that finds the mark checks the file first, in a child process, and refuses it
//   when the child fails or dies;
// - from the opening of the database on, a crash marks the folder and runs the program again
//   at once with `--after-store-crash=<n>`, the crashes so far: that start checks the database
//   (the mark is there), and after a second crash refuses it unchecked, so no start ends by a
//   signal;
// - a refused database can be moved aside, kept under a new name, to start afresh.
namespace store_guard {

// `zelvora --check-store <file>`: the child's argument; the child checks the file and ends
// with status 0 when it passes.
inline constexpr char kCheckArgument[] = "--check-store";
inline constexpr char kAfterCrashOption[] = "after-store-crash";

// The child's work: 0 when the file passes (or is missing), else 1 with the cause on stderr
// (2 for a full disk, 3 for a folder that cannot be written).
int runCheck(const char* file);

// Checks `file` with `program` in a child process (a missing file passes); throws what the
// check found: ObjectDbError for a damaged file or a child that died, DiskFullError,
// ReadOnlyError.
void checkInChild(const QString& program, const std::filesystem::path& file);

// The mark a start leaves in the data folder until it is ready.
std::filesystem::path startMark(const std::filesystem::path& directory);
bool lastStartUnfinished(const std::filesystem::path& directory);
void markStart(const std::filesystem::path& directory);
void clearStartMark(const std::filesystem::path& directory);

// The crashes before this start: the value of `--after-store-crash=<n>` among `arguments`.
int crashesBefore(const QStringList& arguments);
// `arguments` without `--after-store-crash=<n>`.
QStringList withoutCrashCount(const QStringList& arguments);

// Until disarmed, a crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE) marks `directory` as an
// unfinished start and runs `program` again with `arguments` and the crashes counted.
void armRestartOnCrash(const QString& program, const QStringList& arguments,
                       const std::filesystem::path& directory);
void disarmRestartOnCrash();

// Renames the database file of `directory` (and its lock file) to "<name>.damaged-<time>",
// never deleting it. The new name; none when nothing could be moved.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& directory);

}  // namespace store_guard
}  // namespace zelvora
