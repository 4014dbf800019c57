#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelvora::store_guard {

// A clean close leaves a record beside the store of what identifies the file as the program
// left it: its device, inode, size, modification and change times to the nanosecond and its
// meta pages' transaction ids. Any write to the file afterwards, by any program, changes its
// change time (which no program can set back) or its transaction ids, and a copy put in its
// place has another inode or change time. A start that finds the record naming the file exactly
// as it is has no need to read the file's pages; one that finds the file changed checks it
// whole, as after an unfinished run: damage made while the program was closed, its derived
// entries among it, is found and mended. Where the change time alone differs (a link, a mode or
// an attribute set, an access time, or a write whose modification time was set back) the start
// walks the pages, as without a record. Every start takes the record away before anything writes
// the file, so a start that ends early leaves none behind.

// What is recorded of the file.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = 0;
  long long modifiedSeconds = 0;
  long long modifiedNanoseconds = 0;
  long long changedSeconds = 0;
  long long changedNanoseconds = 0;
  // The transaction ids of meta pages 0 and 1.
  unsigned long long txnIds[2] = {0, 0};

  bool operator==(const FileIdentity&) const = default;
};

// `file`'s record: "<file>-closed".
std::filesystem::path cleanCloseRecord(const std::filesystem::path& file);

// The file as it is now; none when it cannot be read or holds no meta page.
std::optional<FileIdentity> identityOf(const std::filesystem::path& file);

// The record's text, and the identity it holds (none for a text cut short, of another version
// or unreadable).
std::string recordText(const FileIdentity& identity);
std::optional<FileIdentity> parseRecord(const std::string& text);

// What the record of the last clean close says of the file.
enum class LastClose {
  kUnknown,   // no record, one that does not read, a store another process has open, or a
              // file whose change time alone differs
  kAsLeft,    // the file is exactly as the program left it
  kChanged,   // the file was changed, or put in its place, while the program was closed
};

// Takes the record of `file` away, and tells what it says of the file as it is now. The removal
// is on disk before this returns.
LastClose takeCleanClose(const std::filesystem::path& file);

// Once the store's last commit is written: puts the file's pages on disk and records it as it is
// (written whole under another name, then renamed; the user's alone). Nothing is recorded while
// another process has the store open: that one records it at its own close. Whether the record
// was written (a failure is logged).
bool recordCleanClose(const std::filesystem::path& file);

// The start's look at the file before anything writes it: takes the record of the last clean
// close away and, when the file's state is unknown, walks its pages (walkPages, which throws
// what it finds). A file as the program left it is not read; one changed while the program was
// closed, or whose walk found indexes to rebuild (told as changed), is left to the whole check
// (checkInChild) the caller runs next.
LastClose walkUnlessAsLeft(const std::filesystem::path& file);

}  // namespace zelvora::store_guard
