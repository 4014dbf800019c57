#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelvora::test {

inline std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The file's bytes read as LMDB lays them out (4 KiB pages): enough to find the pages of a tree
// and edit them.
class RawStore {
 public:
  static constexpr std::size_t kPage = 4096;
  static constexpr std::size_t kFreeDb = 16 + 24;
  static constexpr std::size_t kMainDb = kFreeDb + 48;
  static constexpr std::size_t kLastPage = kMainDb + 48;
  static constexpr std::size_t kTxnId = kLastPage + 8;
  // In a database record.
  static constexpr std::size_t kDepth = 6;
  static constexpr std::size_t kEntries = 32;
  static constexpr std::size_t kRoot = 40;

  explicit RawStore(std::string bytes) : bytes(std::move(bytes)) {
    newest = u64(kPage + kTxnId) > u64(kTxnId) ? 1 : 0;
  }

  std::uint64_t u64(std::size_t at) const {
    std::uint64_t v;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
  }
  std::uint16_t u16(std::size_t at) const {
    std::uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  }
  void put64(std::size_t at, std::uint64_t v) { std::memcpy(bytes.data() + at, &v, 8); }

  std::size_t meta() const { return std::size_t(newest) * kPage; }
  std::uint64_t lastPage() const { return u64(meta() + kLastPage); }
  std::size_t pageAt(std::uint64_t pgno) const { return std::size_t(pgno) * kPage; }
  bool isBranch(std::uint64_t pgno) const { return u16(pageAt(pgno) + 10) & 1; }
  std::size_t keys(std::uint64_t pgno) const { return (u16(pageAt(pgno) + 12) - 16u) / 2; }
  // Where node i of a page starts.
  std::size_t node(std::uint64_t pgno, std::size_t i) const {
    return pageAt(pgno) + u16(pageAt(pgno) + 16 + 2 * i);
  }
  std::uint64_t child(std::uint64_t pgno, std::size_t i) const {
    const std::size_t n = node(pgno, i);
    return u16(n) | std::uint64_t(u16(n + 2)) << 16 | std::uint64_t(u16(n + 4)) << 32;
  }
  std::uint64_t firstLeaf(std::uint64_t pgno) const {
    while (isBranch(pgno)) pgno = child(pgno, 0);
    return pgno;
  }
  // The first overflow page a leaf of the tree at `root` names.
  std::uint64_t firstOverflow(std::uint64_t root) const {
    std::vector<std::uint64_t> pending{root};
    while (!pending.empty()) {
      const std::uint64_t pgno = pending.back();
      pending.pop_back();
      for (std::size_t i = keys(pgno); i-- > 0;) {
        if (isBranch(pgno)) {
          pending.push_back(child(pgno, i));
        } else if (u16(node(pgno, i) + 4) & 1) {
          return u64(node(pgno, i) + 8 + u16(node(pgno, i) + 6));
        }
      }
    }
    ADD_FAILURE() << "no overflow page";
    return 0;
  }
  // Where the record of database `name` lies (the main tree's leaves).
  std::size_t record(const std::string& name) const {
    std::vector<std::uint64_t> pending{u64(meta() + kMainDb + kRoot)};
    while (!pending.empty()) {
      const std::uint64_t pgno = pending.back();
      pending.pop_back();
      for (std::size_t i = 0; i < keys(pgno); ++i) {
        if (isBranch(pgno)) {
          pending.push_back(child(pgno, i));
          continue;
        }
        const std::size_t n = node(pgno, i);
        if (std::string(bytes.data() + n + 8, u16(n + 6)) == name) return n + 8 + u16(n + 6);
      }
    }
    ADD_FAILURE() << "no database " << name;
    return 0;
  }
  std::uint64_t root(const std::string& name) const { return u64(record(name) + kRoot); }
  // The records of databases `a` and `b` given each other's root page.
  void swapRoots(const std::string& a, const std::string& b) {
    const std::size_t at = record(a) + kRoot;
    const std::size_t bt = record(b) + kRoot;
    const std::uint64_t root = u64(at);
    put64(at, u64(bt));
    put64(bt, root);
  }
  // Where the first page number of the first free list entry lies.
  std::size_t freeEntry() const {
    const std::uint64_t leaf = firstLeaf(u64(meta() + kFreeDb + kRoot));
    const std::size_t n = node(leaf, 0);
    EXPECT_EQ(u16(n + 4) & 1, 0) << "the first free list entry is on overflow pages";
    EXPECT_GE(u64(n + 8 + 8), 1u) << "the first free list entry is empty";
    return n + 8 + 8 + 8;  // node header, key, count
  }

  std::string bytes;
  int newest = 0;
};

}  // namespace zelvora::test
