#include "app/clean_close.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "app/store_guard.h"
#include "core/log.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/object_db.h"

namespace zelvora::store_guard {
namespace {

// LMDB's meta page: after the page header (16 bytes), its magic, then the free list's database
// record, whose first field is the page size, and its transaction id.
constexpr off_t kMagicAt = 16;
constexpr off_t kPageSizeAt = 40;
constexpr off_t kTxnIdAt = 144;
constexpr std::uint32_t kMetaMagic = 0xBEEFC0DE;
constexpr char kRecordMagic[] = "zelvora-clean-close 2";
constexpr char kRecordEnd[] = "end";
// A record is a few lines: anything longer is not one.
constexpr std::size_t kRecordMax = 512;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

template <class T>
std::optional<T> readAt(int fd, off_t at) {
  T value{};
  if (::pread(fd, &value, sizeof value, at) != static_cast<ssize_t>(sizeof value)) {
    return std::nullopt;
  }
  return value;
}

// The transaction id of the meta page at `page`, when it is one.
std::optional<std::uint64_t> metaTxnId(int fd, off_t page) {
  const auto magic = readAt<std::uint32_t>(fd, page + kMagicAt);
  if (!magic || *magic != kMetaMagic) return std::nullopt;
  return readAt<std::uint64_t>(fd, page + kTxnIdAt);
}

std::optional<FileIdentity> identityOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto pageSize = readAt<std::uint32_t>(fd, kPageSizeAt);
  const auto first = metaTxnId(fd, 0);
  if (!first || !pageSize || *pageSize < 512 || *pageSize > (1u << 16)) return std::nullopt;
  FileIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modifiedSeconds = st.st_mtim.tv_sec;
  id.modifiedNanoseconds = st.st_mtim.tv_nsec;
  id.changedSeconds = st.st_ctim.tv_sec;
  id.changedNanoseconds = st.st_ctim.tv_nsec;
  id.txnIds[0] = *first;
  // A second meta page that is not one reads as id 0, as it will at the next start.
  id.txnIds[1] = metaTxnId(fd, static_cast<off_t>(*pageSize)).value_or(0);
  return id;
}

// Puts the folder's entries (a rename, a removal) on disk.
bool syncFolder(const std::filesystem::path& folder) {
  const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && ::fsync(fd.get()) == 0;
}

}  // namespace

std::filesystem::path cleanCloseRecord(const std::filesystem::path& file) {
  return file.string() + "-closed";
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
  const Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::nullopt;
  return identityOfOpen(fd.get());
}

std::string recordText(const FileIdentity& id) {
  std::ostringstream out;
  out << kRecordMagic << '\n'
      << id.device << ' ' << id.inode << ' ' << id.size << ' ' << id.modifiedSeconds << ' '
      << id.modifiedNanoseconds << ' ' << id.changedSeconds << ' ' << id.changedNanoseconds << ' '
      << id.txnIds[0] << ' ' << id.txnIds[1] << '\n'
      << kRecordEnd << '\n';
  return out.str();
}

std::optional<FileIdentity> parseRecord(const std::string& text) {
  std::istringstream in(text);
  std::string magic;
  std::string values;
  std::string end;
  std::string rest;
  if (!std::getline(in, magic) || magic != kRecordMagic || !std::getline(in, values) ||
      !std::getline(in, end) || end != kRecordEnd || in.eof() || std::getline(in, rest)) {
    return std::nullopt;
  }
  std::istringstream fields(values);
  FileIdentity id;
  if (!(fields >> id.device >> id.inode >> id.size >> id.modifiedSeconds >>
        id.modifiedNanoseconds >> id.changedSeconds >> id.changedNanoseconds >> id.txnIds[0] >>
        id.txnIds[1])) {
    return std::nullopt;
  }
  fields >> std::ws;
  if (!fields.eof()) return std::nullopt;
  return id;
}

LastClose takeCleanClose(const std::filesystem::path& file) {
  const std::filesystem::path record = cleanCloseRecord(file);
  std::string text;
  {
    const Fd fd(::open(record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd && errno == ENOENT) return LastClose::kUnknown;
    std::array<char, kRecordMax + 1> buffer{};
    ssize_t got = 0;
    while (fd && text.size() <= kRecordMax &&
           (got = ::read(fd.get(), buffer.data(), buffer.size())) > 0) {
      text.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  // Gone before anything writes the file: a start that ends before it closes leaves no record.
  if (::unlink(record.c_str()) != 0 && errno != ENOENT) {
    logError("The record of the last close could not be removed: " + std::string(strerror(errno)));
    return LastClose::kUnknown;
  }
  if (!syncFolder(record.parent_path())) return LastClose::kUnknown;
  const std::optional<FileIdentity> recorded = parseRecord(text);
  if (!recorded) {
    logError("The record of the last close does not read");
    return LastClose::kUnknown;
  }
  // Another process may be writing it.
  if (objectdb::openElsewhere(file)) return LastClose::kUnknown;
  std::optional<FileIdentity> now = identityOf(file);
  if (!now) return LastClose::kChanged;
  if (*now == *recorded) return LastClose::kAsLeft;
  // Its change time alone moves with a link, a mode, an attribute or an access time, and with a
  // write whose modification time was set back: the pages are walked as without a record.
  now->changedSeconds = recorded->changedSeconds;
  now->changedNanoseconds = recorded->changedNanoseconds;
  if (*now == *recorded) {
    logLine("The database's change time alone moved while the program was closed");
    return LastClose::kUnknown;
  }
  return LastClose::kChanged;
}

bool recordCleanClose(const std::filesystem::path& file) {
  if (objectdb::openElsewhere(file)) {
    logLine("The database is open in another process: its close is not recorded");
    return false;
  }
  std::optional<FileIdentity> identity;
  {
    const Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // The last commit's meta page, which commits do not wait for, on disk with the rest.
    if (fd && ::fsync(fd.get()) == 0) identity = identityOfOpen(fd.get());
  }
  if (!identity) {
    logError("The database's close could not be recorded: " + file.string());
    return false;
  }
  const std::filesystem::path record = cleanCloseRecord(file);
  const std::string written = record.string() + ".new";
  const std::string text = recordText(*identity);
  bool done = false;
  {
    const Fd fd(::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                       0600));
    done = fd && ::fchmod(fd.get(), 0600) == 0 &&
           ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           ::fsync(fd.get()) == 0;
  }
  done = done && ::rename(written.c_str(), record.c_str()) == 0 && syncFolder(record.parent_path());
  if (!done) {
    logError("The database's close could not be recorded: " + std::string(strerror(errno)));
    ::unlink(written.c_str());
    ::unlink(record.c_str());
    return false;
  }
  return true;
}

LastClose walkUnlessAsLeft(const std::filesystem::path& file) {
  const LastClose last = takeCleanClose(file);
  switch (last) {
    case LastClose::kAsLeft:
      logLine("The database is as the program left it: its pages are not read again");
      break;
    case LastClose::kChanged:
      logLine("The database was changed while the program was closed: it is checked whole");
      break;
    case LastClose::kUnknown:
      logLine("The database's pages are read before it opens");
      if (!walkPages(file).empty()) {
        logLine(
            "Parts of the database that its records rebuild are damaged: it is checked whole and "
            "they are repaired");
        return LastClose::kChanged;
      }
      break;
  }
  if (last != LastClose::kChanged && objectdb::ObjectDb::describedWithoutProofs(file)) {
    logLine("The database's descriptions carry no proof yet: it is checked whole before they are "
            "proven");
    return LastClose::kChanged;
  }
  return last;
}

}  // namespace zelvora::store_guard
