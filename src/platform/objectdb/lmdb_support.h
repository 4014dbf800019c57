#pragma once

// LMDB helpers shared by the engine's sources (not part of the public API).

#include <lmdb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/objectdb/disk_error.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb::lmdb {

// LMDB codes and system error numbers alike; a full disk and a folder that cannot be written
// throw their own kinds.
[[noreturn]] inline void fail(int rc, std::string_view what, std::string_view name) {
  std::string message;
  if (rc == MDB_MAP_FULL) message.append("The database is full: ");
  if (rc == ENOSPC) message.append("The disk is full: ");
  message.append(what);
  if (!name.empty()) message.append(" ").append(name);
  if (rc != MDB_MAP_FULL && rc != ENOSPC) message.append(": ").append(mdb_strerror(rc));
  if (rc == ENOSPC) throw DiskFullError(message);
  if (rc == EROFS || rc == EACCES || rc == EPERM) throw ReadOnlyError(message);
  throw ObjectDbError(message);
}

// Throws ObjectDbError for an LMDB error code; the message is made only then.
inline void check(int rc, std::string_view what, std::string_view name = {}) {
  if (rc != MDB_SUCCESS) fail(rc, what, name);
}

// Whether the disk holding `directory` is (all but) full: a write cut short by a full disk
// makes LMDB report EIO instead of ENOSPC.
inline bool diskIsFull(const std::string& directory) {
  struct statvfs disk {};
  if (statvfs(directory.c_str(), &disk) != 0) return false;
  constexpr unsigned long long kNearlyFull = 1 << 20;
  return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kNearlyFull;
}

// Object ids as keys: big-endian with the sign bit flipped, so byte order is
// numeric order (negative ids first).
using IdKey = std::array<unsigned char, 8>;

inline IdKey idKey(std::int64_t id) {
  const std::uint64_t u = std::uint64_t(id) ^ 0x8000000000000000ULL;
  IdKey k;
  for (int i = 0; i < 8; ++i) k[std::size_t(i)] = static_cast<unsigned char>(u >> (56 - 8 * i));
  return k;
}

inline std::int64_t idFromKey(const MDB_val& v) {
  if (v.mv_size != 8) throw ObjectDbError("Malformed object key");
  const auto* p = static_cast<const unsigned char*>(v.mv_data);
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | p[i];
  return std::int64_t(u ^ 0x8000000000000000ULL);
}

// The order LMDB's default comparison gives (bytes, then length), with object
// ids' 8-byte keys compared as words rather than through memcmp.
inline int compareIdKeys(const MDB_val* a, const MDB_val* b) {
  if (a->mv_size == 8 && b->mv_size == 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a->mv_data, 8);
    std::memcpy(&y, b->mv_data, 8);
    if constexpr (std::endian::native == std::endian::little) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
    }
    return int(x > y) - int(x < y);
  }
  const std::size_t n = a->mv_size < b->mv_size ? a->mv_size : b->mv_size;
  const int c = n ? std::memcmp(a->mv_data, b->mv_data, n) : 0;
  if (c != 0) return c;
  return a->mv_size < b->mv_size ? -1 : (a->mv_size > b->mv_size ? 1 : 0);
}

inline MDB_val val(const void* data, std::size_t size) {
  return MDB_val{size, const_cast<void*>(data)};
}
inline MDB_val val(const IdKey& k) { return val(k.data(), k.size()); }
inline MDB_val val(std::string_view s) { return val(s.data(), s.size()); }

inline std::span<const std::byte> bytesOf(const MDB_val& v) {
  return {static_cast<const std::byte*>(v.mv_data), v.mv_size};
}

// Scoped cursor.
class Cursor {
 public:
  Cursor(MDB_txn* txn, MDB_dbi dbi) { check(mdb_cursor_open(txn, dbi, &c_), "Opening a cursor"); }
  ~Cursor() { mdb_cursor_close(c_); }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  // False at the end (MDB_NOTFOUND).
  bool get(MDB_val& key, MDB_val& data, MDB_cursor_op op) {
    const int rc = mdb_cursor_get(c_, &key, &data, op);
    if (rc == MDB_NOTFOUND) return false;
    check(rc, "Reading the database");
    return true;
  }
  MDB_cursor* handle() const { return c_; }

 private:
  MDB_cursor* c_ = nullptr;
};

// A pass over every object reads the whole file through LMDB's map, whose pages then stay in
// the process's resident set. Every `kEvery` bytes read, the process's pages of the file's
// read-only shared mappings are let go: LMDB writes through its own buffers (no MDB_WRITEMAP),
// so nothing in them differs from the page cache, which keeps the data; a later read, through
// a pointer taken before too, maps it again. With MDB_WRITEMAP nothing is let go.
class MapRelease {
 public:
  static constexpr std::size_t kEvery = std::size_t(64) << 20;

  explicit MapRelease(MDB_txn* txn) {
    MDB_env* env = mdb_txn_env(txn);
    unsigned flags = 0;
    const char* path = nullptr;
    struct stat file;
    if (mdb_env_get_flags(env, &flags) != MDB_SUCCESS || (flags & MDB_WRITEMAP) ||
        mdb_env_get_path(env, &path) != MDB_SUCCESS || !path || ::stat(path, &file) != 0) {
      return;
    }
    // start-end perms offset device inode path
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      std::uintptr_t start = 0, end = 0;
      char perms[5] = {};
      unsigned long inode = 0;
      if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s %*s %*s %lu", &start, &end,
                      perms, &inode) == 4 &&
          inode == file.st_ino && std::string_view(perms) == "r--s") {
        ranges_.emplace_back(start, end - start);
      }
    }
  }
  void read(std::size_t bytes) {
    read_ += bytes;
    if (read_ < kEvery) return;
    read_ = 0;
    // A hint: the data stays whatever it answers.
    for (const auto& [start, size] : ranges_) {
      ::madvise(reinterpret_cast<void*>(start), size, MADV_DONTNEED);
    }
  }

 private:
  std::vector<std::pair<std::uintptr_t, std::size_t>> ranges_;
  std::size_t read_ = 0;
};

// A file opened read-only with one read transaction, both ended with it; nothing of the
// file is written and nothing is made beside it (openForReading).
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : ReadOnlyFile(openForReading(path, kMaxDbs), path) {}
  // Through the file's lock file, the transaction holding a reader slot, where the store may be
  // open elsewhere (openShared); none otherwise.
  // Also none where no reader slot can be had (the lock table full).
  static std::unique_ptr<ReadOnlyFile> shared(const std::string& path) {
    MDB_env* env = openShared(path, kMaxDbs);
    if (!env) return nullptr;
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) != MDB_SUCCESS) {
      mdb_env_close(env);
      return nullptr;
    }
    return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(env, txn));
  }
  ~ReadOnlyFile() {
    mdb_txn_abort(txn_);
    mdb_env_close(env_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  MDB_txn* txn() const { return txn_; }

 private:
  static constexpr unsigned kMaxDbs = 4096;

  ReadOnlyFile(MDB_env* env, MDB_txn* txn) : env_(env), txn_(txn) {}
  ReadOnlyFile(MDB_env* env, const std::string& path) : env_(env) {
    try {
      check(mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn_), "Reading", path);
    } catch (...) {
      mdb_env_close(env_);
      throw;
    }
  }

  MDB_env* env_ = nullptr;
  MDB_txn* txn_ = nullptr;
};

// A value of the metadata database, or nullopt.
inline std::optional<std::string_view> metaGet(MDB_txn* txn, MDB_dbi meta, std::string_view key) {
  MDB_val k = val(key), v;
  const int rc = mdb_get(txn, meta, &k, &v);
  if (rc == MDB_NOTFOUND) return std::nullopt;
  check(rc, "Reading the database metadata");
  return std::string_view(static_cast<const char*>(v.mv_data), v.mv_size);
}

inline void metaPut(MDB_txn* txn, MDB_dbi meta, std::string_view key, std::string_view value) {
  MDB_val k = val(key), v = val(value);
  check(mdb_put(txn, meta, &k, &v, 0), "Writing the database metadata");
}

inline void metaDel(MDB_txn* txn, MDB_dbi meta, std::string_view key) {
  MDB_val k = val(key);
  const int rc = mdb_del(txn, meta, &k, nullptr);
  if (rc != MDB_NOTFOUND) check(rc, "Writing the database metadata");
}

// Whether the file holds entries under the database `name`: none where it names no such
// database; some where its record is no database's (it does not open), for something is there.
// Throws what else LMDB fails with.
inline bool holdsEntries(MDB_txn* txn, const std::string& name) {
  MDB_dbi dbi = 0;
  const int rc = mdb_dbi_open(txn, name.c_str(), 0, &dbi);
  if (rc == MDB_NOTFOUND) return false;
  if (rc == MDB_INCOMPATIBLE) return true;
  check(rc, "Opening", name);
  MDB_stat stat{};
  check(mdb_stat(txn, dbi, &stat), "Measuring", name);
  return stat.ms_entries > 0;
}

}  // namespace zelvora::objectdb::lmdb
