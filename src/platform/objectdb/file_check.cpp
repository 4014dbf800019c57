#include "platform/objectdb/file_check.h"

#include <fcntl.h>
#include <lmdb.h>
#include <xxhash.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/objectdb/lmdb_support.h"
#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb::raw {
namespace {

// LMDB's file layout. A page starts with a 16-byte header: its number (8), a pad (2; the key
// size of a sub-page of fixed-size values), flags (2), then the start and end of its free space
// (2 + 2), or for the first page of an overflow run the run's page count (4).
constexpr std::size_t kHeader = 16;
constexpr std::uint16_t kBranch = 0x01;
constexpr std::uint16_t kLeaf = 0x02;
constexpr std::uint16_t kOverflow = 0x04;
constexpr std::uint16_t kMeta = 0x08;
constexpr std::uint16_t kDirty = 0x10;    // in memory only, but left on a page held in a node
constexpr std::uint16_t kLeaf2 = 0x20;    // keys of one size, packed, no nodes
constexpr std::uint16_t kSubPage = 0x40;  // a leaf page held inside a node
constexpr std::uint16_t kKinds = kBranch | kLeaf | kOverflow | kMeta | kLeaf2 | kSubPage;
// A node: lo (2), hi (2), flags (2), key size (2), key, data. A branch node's child page number
// is lo | hi << 16 | flags << 32; a leaf node's data size is lo | hi << 16.
constexpr std::size_t kNode = 8;
constexpr std::uint16_t kBigData = 0x01;  // the data on overflow pages, their number in the node
constexpr std::uint16_t kSubData = 0x02;  // the data is a database record
constexpr std::uint16_t kDupData = 0x04;  // the data holds the key's duplicate values
constexpr std::uint16_t kNodeFlags = kBigData | kSubData | kDupData;
// A database record: pad (4), flags (2), depth (2), branch, leaf and overflow pages, entries
// and root page (8 each). The free list's pad in a meta page is the page size.
constexpr std::size_t kDbRecord = 48;
// A meta page after its header: magic (4), version (4), address (8), map size (8), the free
// list's and the main database's records, last page (8), transaction id (8).
constexpr std::uint32_t kMagic = 0xBEEFC0DE;
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kMagicAt = kHeader;
constexpr std::size_t kVersionAt = kHeader + 4;
constexpr std::size_t kFreeDbAt = kHeader + 24;
constexpr std::size_t kMainDbAt = kFreeDbAt + kDbRecord;
constexpr std::size_t kLastPageAt = kMainDbAt + kDbRecord;
constexpr std::size_t kTxnIdAt = kLastPageAt + 8;
constexpr std::size_t kMetaEnd = kTxnIdAt + 8;
constexpr std::uint64_t kNoPage = ~std::uint64_t(0);
// LMDB's cursors hold at most this many levels.
constexpr unsigned kMaxDepth = 32;
constexpr std::uint16_t kStoredDbFlags =
    MDB_REVERSEKEY | MDB_DUPSORT | MDB_INTEGERKEY | MDB_DUPFIXED | MDB_INTEGERDUP | MDB_REVERSEDUP;

// The flags the engine opens each of its databases with (CollectionCore, ObjectDb): LMDB orders
// a database by the flags of its stored record, so another bit there misreads its keys. None
// for a name the engine does not open.
std::optional<std::uint16_t> openedWith(std::string_view name) {
  if (name == "_meta" || name.starts_with("c/") || name.starts_with("o/")) return 0;
  if (name.starts_with("i/") || name.starts_with("x/")) return MDB_DUPSORT | MDB_DUPFIXED;
  return std::nullopt;
}

// The databases the records rebuild: the indexes, and the id table of a collection whose objects
// lie at their places (the metadata's "held/<collection>"), which the places rebuild.
using HeldDefinitions = std::map<std::string, std::string, std::less<>>;
bool rebuiltFromRecords(std::string_view name, const HeldDefinitions& held) {
  if (name.starts_with("i/") || name.starts_with("x/")) return true;
  return name.starts_with("c/") && held.contains(name.substr(2));
}

// The databases that hold the records themselves: the objects at their places, and the objects
// of a collection not kept at places, under their ids.
bool holdsRecords(std::string_view name, const HeldDefinitions& held) {
  if (name.starts_with("o/")) return true;
  return name.starts_with("c/") && !held.contains(name.substr(2));
}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

template <class T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

struct DbRecord {
  std::uint32_t pad = 0;
  std::uint16_t flags = 0;
  std::uint16_t depth = 0;
  std::uint64_t branchPages = 0;
  std::uint64_t leafPages = 0;
  std::uint64_t overflowPages = 0;
  std::uint64_t entries = 0;
  std::uint64_t root = kNoPage;
};

DbRecord readDb(const unsigned char* p) {
  DbRecord db;
  db.pad = load<std::uint32_t>(p);
  db.flags = load<std::uint16_t>(p + 4);
  db.depth = load<std::uint16_t>(p + 6);
  db.branchPages = load<std::uint64_t>(p + 8);
  db.leafPages = load<std::uint64_t>(p + 16);
  db.overflowPages = load<std::uint64_t>(p + 24);
  db.entries = load<std::uint64_t>(p + 32);
  db.root = load<std::uint64_t>(p + 40);
  return db;
}

// The file mapped read-only.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) lmdb::fail(errno, "Opening", path);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      const int error = errno;
      ::close(fd_);
      lmdb::fail(error, "Reading", path);
    }
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ > 0) {
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
      if (p == MAP_FAILED) {
        const int error = errno;
        ::close(fd_);
        lmdb::fail(error, "Reading", path);
      }
      ::madvise(p, size_, MADV_SEQUENTIAL);
      data_ = static_cast<const unsigned char*>(p);
    }
  }
  ~MappedFile() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
    ::close(fd_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  int fd_ = -1;
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

struct Meta {
  std::string fault;  // empty when whole
  // How many of the marks of a meta page (its flags, number, magic and version) it bears: a page
  // with fewer than two is not a meta page at all, and its other bytes mean nothing.
  int marks = 0;
  std::uint64_t txnId = 0;
  DbRecord freeDb;
  DbRecord mainDb;
  std::uint64_t lastPage = 0;
};

// Meta page `index` read as LMDB reads it (flags, magic, version, page size), and holding a
// transaction LMDB writes to it.
Meta readMeta(const MappedFile& file, int index, std::uint32_t pageSize) {
  Meta meta;
  const std::size_t at = std::size_t(index) * pageSize;
  if (file.size() < at + kMetaEnd) {
    meta.fault = "cut short";
    return meta;
  }
  const unsigned char* p = file.data() + at;
  meta.txnId = load<std::uint64_t>(p + kTxnIdAt);
  meta.freeDb = readDb(p + kFreeDbAt);
  meta.mainDb = readDb(p + kMainDbAt);
  meta.lastPage = load<std::uint64_t>(p + kLastPageAt);
  meta.marks = int((load<std::uint16_t>(p + 10) & kKinds) == kMeta) +
               int(load<std::uint64_t>(p) == std::uint64_t(index)) +
               int(load<std::uint32_t>(p + kMagicAt) == kMagic) +
               int(load<std::uint32_t>(p + kVersionAt) == kVersion);
  if ((load<std::uint16_t>(p + 10) & kKinds) != kMeta) {
    meta.fault = "not a meta page";
  } else if (load<std::uint64_t>(p) != std::uint64_t(index)) {
    meta.fault = "holds another page number";
  } else if (load<std::uint32_t>(p + kMagicAt) != kMagic) {
    meta.fault = "wrong magic number";
  } else if (load<std::uint32_t>(p + kVersionAt) != kVersion) {
    meta.fault = "wrong version";
  } else if (meta.freeDb.pad != pageSize) {
    meta.fault = "wrong page size";
  } else if (meta.txnId % 2 != std::uint64_t(index) && !(index == 1 && meta.txnId == 0)) {
    // LMDB writes transaction t to meta page t & 1 (both hold 0 in a new file), and reads the
    // newest commit through that page.
    meta.fault = "transaction " + std::to_string(meta.txnId) + " in the wrong meta page";
  }
  return meta;
}

std::string printable(std::string_view name) {
  std::string out;
  for (char c : name) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
  return out;
}

// One bit a page.
class PageSet {
 public:
  explicit PageSet(std::uint64_t pages) : bits_((pages + 63) / 64) {}
  // False when the page was already in.
  bool add(std::uint64_t page) {
    std::uint64_t& word = bits_[page / 64];
    const std::uint64_t bit = std::uint64_t(1) << (page % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  }
  bool contains(std::uint64_t page) const {
    return (bits_[page / 64] >> (page % 64)) & 1;
  }
  // As contains, for a page that may lie past the set's pages.
  bool holds(std::uint64_t page) const { return page / 64 < bits_.size() && contains(page); }
  void remove(std::uint64_t page) { bits_[page / 64] &= ~(std::uint64_t(1) << (page % 64)); }
  void unite(const PageSet& other) {
    for (std::size_t i = 0; i < bits_.size() && i < other.bits_.size(); ++i) bits_[i] |= other.bits_[i];
  }
  // The first page in both sets, or kNoPage.
  std::uint64_t firstShared(const PageSet& other) const {
    for (std::size_t i = 0; i < bits_.size(); ++i) {
      if (const std::uint64_t both = bits_[i] & other.bits_[i]) {
        return i * 64 + std::uint64_t(__builtin_ctzll(both));
      }
    }
    return kNoPage;
  }

 private:
  std::vector<std::uint64_t> bits_;
};

using Bytes = std::string_view;

// A page in use lies past the end of the file.
class CutShort : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

// What one tree's walk counted, and the last key it met.
struct Tree {
  std::string name;
  std::uint16_t flags = 0;  // the key order: MDB_INTEGERKEY, MDB_REVERSEKEY
  enum Kind { Free, Main, Named, Dups } kind = Named;
  bool meta = false;  // the metadata, whose "held/" keys name the collections at their places
  std::uint16_t dbFlags = 0;  // the record's flags: MDB_DUPSORT and how duplicates are kept
  bool fixed = false;         // leaves of packed keys of keySize bytes (MDB_DUPFIXED duplicates)
  std::uint32_t keySize = 0;
  unsigned depth = 0;
  std::uint64_t branchPages = 0;
  std::uint64_t leafPages = 0;
  std::uint64_t overflowPages = 0;
  std::uint64_t entries = 0;
  Bytes last;  // in the mapped file, which outlives the walk
  bool haveLast = false;
  bool lastIsBound = false;  // a branch key: the next key may equal it
  // A tree of records (objects, or an id table of objects not at places): a leaf node whose
  // header does not fit its room, or a key out of order, is no reason to refuse the file. Such
  // nodes are counted; the open writes the tree afresh from what its pages hold (salvageTree).
  bool salvageable = false;
  std::uint64_t damagedNodes = 0;
  // How many whole leaf nodes have each key size: a records tree's keys all have one.
  std::vector<std::pair<std::uint16_t, std::uint64_t>> keySizes;
  // The size of the values of the id table of a collection at its places (a place's), where
  // they all have one.
  std::size_t placeSize = 0;
  bool placeSizesDiffer = false;
  // In a collection at its places, each entry names a place: the objects' keys, the id table's
  // values, the holding index's keys with the ids their values begin with. What they add up to
  // (placeSum), and for the values of one key of the holding index, that key.
  enum class Places { none, objects, idTable, holder } places = Places::none;
  std::uint64_t placeSum = 0;
  bool idsAgree = true;  // the id table: each key is the id its place ends with
  std::string dupKey;
};

// One place's share of a sum that the order of the entries does not change: a place is the
// values it begins with, then the 8 bytes of its object's id.
std::uint64_t placeShare(Bytes values, Bytes id) {
  std::uint64_t seed = 0;
  if (id.size() == 8) std::memcpy(&seed, id.data(), 8);
  return XXH3_64bits_withSeed(values.data(), values.size(), seed);
}

std::uint64_t placeShare(Bytes place) {
  if (place.size() < 8) return placeShare(place, {});
  return placeShare(place.substr(0, place.size() - 8), place.substr(place.size() - 8));
}
// The key size most of a records tree's nodes have, where one size has more than any other.
std::optional<std::uint16_t> usualKeySize(
    const std::vector<std::pair<std::uint16_t, std::uint64_t>>& sizes) {
  std::optional<std::uint16_t> best;
  std::uint64_t most = 0;
  bool tie = false;
  for (const auto& [size, count] : sizes) {
    if (count > most) {
      best = size;
      most = count;
      tie = false;
    } else if (count == most) {
      tie = true;
    }
  }
  if (tie) return std::nullopt;
  return best;
}

inline void countKeySize(std::vector<std::pair<std::uint16_t, std::uint64_t>>& sizes,
                         std::size_t size) {
  if (!sizes.empty() && sizes.front().first == size) {
    ++sizes.front().second;
    return;
  }
  for (auto& [known, count] : sizes) {
    if (known == size) {
      ++count;
      return;
    }
  }
  sizes.emplace_back(std::uint16_t(size), 1);
}

// LMDB keeps a page's nodes packed from its free space's end to the page's end, each taking its
// header, key and data (or overflow page number) rounded up to an even size.
std::size_t evenSize(std::size_t bytes) { return (bytes + 1) & ~std::size_t(1); }

// A leaf node as its header describes it, where that description fills exactly the room the
// page gives the node and its flags are LMDB's.
struct LeafNode {
  std::uint16_t flags = 0;
  Bytes key;
  std::uint64_t dataSize = 0;
  // The value in the page, or its first overflow page's number.
  const unsigned char* data = nullptr;
};

std::optional<LeafNode> readLeafNode(const unsigned char* nd, std::size_t room) {
  LeafNode out;
  out.flags = load<std::uint16_t>(nd + 4);
  const std::uint16_t keySize = load<std::uint16_t>(nd + 6);
  out.dataSize =
      std::uint64_t(load<std::uint16_t>(nd)) | std::uint64_t(load<std::uint16_t>(nd + 2)) << 16;
  if (out.flags & ~kNodeFlags) return std::nullopt;
  const std::uint64_t inPage = (out.flags & kBigData) ? 8 : out.dataSize;
  if (inPage > room || evenSize(kNode + keySize + std::size_t(inPage)) != room) return std::nullopt;
  out.key = Bytes(reinterpret_cast<const char*>(nd + kNode), keySize);
  out.data = nd + kNode + keySize;
  return out;
}

// The size a node's header gives it: its header and key, then for a leaf its data in the page
// (a value, or the number of its first overflow page), rounded up to an even size.
std::size_t declaredSize(const unsigned char* nd, bool leaf) {
  std::size_t bytes = kNode + load<std::uint16_t>(nd + 6);
  if (leaf) {
    bytes += (load<std::uint16_t>(nd + 4) & kBigData)
                 ? 8
                 : std::size_t(load<std::uint16_t>(nd)) | std::size_t(load<std::uint16_t>(nd + 2)) << 16;
  }
  return evenSize(bytes);
}

// The one reader of a page's nodes, for the walk and the salvage alike: where each node lies
// and the room it takes (nodeRooms, readInTurn), what a leaf node's header says within that room
// (readLeafNode), and whether an overflow run holds a value (overflowRun).

// How a page's nodes lie.
enum class Lay {
  declared,  // packed from the free space's end as their headers' sizes say: each room its size
  placed,    // at their offsets, packed, though some header's size is off: each room to the next
  outside,   // an offset outside the page's nodes' space
  unplaced,  // the offsets cannot be the page's packed nodes (twice, or not from the free space)
};

// The room each node of a page takes (by its index), from where the nodes lie: where the sizes
// the nodes' headers give fill the page's nodes' space from its free space's end, each node's
// room is its size (declaredSize), with no sort and nothing written to `rooms`; else each from
// its own offset to the next one's, the last to `size`.
Lay nodeRooms(const unsigned char* p, std::size_t size, std::uint16_t n, bool leaf,
              std::vector<std::uint16_t>& rooms,
              std::vector<std::pair<std::uint16_t, std::uint16_t>>& scratch) {
  const std::uint16_t upper = load<std::uint16_t>(p + 14);
  std::size_t total = 0;
  std::uint16_t lowest = 0xFFFF;
  bool inBounds = true;
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::uint16_t at = load<std::uint16_t>(p + kHeader + 2 * std::size_t(i));
    if (at < upper || std::size_t(at) + kNode > size) return Lay::outside;
    lowest = std::min(lowest, at);
    const std::size_t declared = declaredSize(p + at, leaf);
    inBounds = inBounds && at + declared <= size;
    total += declared;
  }
  if (inBounds && lowest == upper && total == size - upper) return Lay::declared;
  // Where the nodes lie tells each one's room.
  rooms.resize(n);
  scratch.resize(n);
  for (std::uint16_t i = 0; i < n; ++i) {
    scratch[i] = {load<std::uint16_t>(p + kHeader + 2 * std::size_t(i)), i};
  }
  std::sort(scratch.begin(), scratch.end());
  if (scratch.front().first != upper) return Lay::unplaced;
  for (std::size_t j = 0; j < scratch.size(); ++j) {
    const std::size_t end = j + 1 < scratch.size() ? scratch[j + 1].first : size;
    if (end < std::size_t(scratch[j].first) + kNode) return Lay::unplaced;
    rooms[scratch[j].second] = std::uint16_t(end - scratch[j].first);
  }
  return Lay::placed;
}

// Where the `n` nodes of a leaf page of `size` bytes lie, read in turn from its free space's end,
// each as long as its header says and read whole, to fill the page exactly; false where they do
// not. Nodes that read so are the page's, whatever an offset of them says.
bool readInTurn(const unsigned char* p, std::size_t size, std::uint16_t n,
                std::vector<std::uint16_t>& at) {
  at.clear();
  for (std::size_t pos = load<std::uint16_t>(p + 14); pos < size;) {
    if (at.size() == n || pos + kNode > size) return false;
    const std::size_t node = declaredSize(p + pos, true);
    if (pos + node > size || !readLeafNode(p + pos, node)) return false;
    at.push_back(std::uint16_t(pos));
    pos += node;
  }
  return at.size() == n;
}

// The pages a run holding `size` bytes needs.
std::uint64_t runPages(std::uint64_t size, std::uint32_t pageSize) {
  return (kHeader - 1 + size) / pageSize + 1;
}

// The pages an overflow run holding a value of `size` bytes from page `first` takes, as its first
// page gives them: the page numbered `first`, marked an overflow page (the marks LMDB keeps in
// memory aside), counting pages enough for the value, all below `pages`. None where it is no
// such run. A value written again in place may keep a longer run than it needs.
std::optional<std::uint32_t> overflowRun(const unsigned char* base, std::uint32_t pageSize,
                                         std::uint64_t pages, std::uint64_t first,
                                         std::uint64_t size) {
  if (first < 2 || first >= pages) return std::nullopt;
  const unsigned char* p = base + first * pageSize;
  const std::uint32_t count = load<std::uint32_t>(p + 12);
  if (load<std::uint64_t>(p) != first || (load<std::uint16_t>(p + 10) & kKinds) != kOverflow ||
      count < runPages(size, pageSize) || count > pages - first) {
    return std::nullopt;
  }
  return count;
}

int compareKeys(std::uint16_t flags, Bytes a, Bytes b) {
  if ((flags & MDB_INTEGERKEY) && a.size() == b.size() && (a.size() == 4 || a.size() == 8)) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data(), a.size());
    std::memcpy(&y, b.data(), b.size());
    return int(x > y) - int(x < y);
  }
  if (flags & MDB_REVERSEKEY) {
    auto i = a.rbegin();
    auto j = b.rbegin();
    for (; i != a.rend() && j != b.rend(); ++i, ++j) {
      if (*i != *j) return (unsigned char)*i < (unsigned char)*j ? -1 : 1;
    }
    return int(a.size() > b.size()) - int(a.size() < b.size());
  }
  const std::size_t n = std::min(a.size(), b.size());
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return int(a.size() > b.size()) - int(a.size() < b.size());
}

// How many nodes a page of `size` bytes holds, from where its free space starts; none where its
// free space is out of bounds.
std::optional<std::uint16_t> nodeCount(const unsigned char* p, std::size_t size) {
  const std::uint16_t lower = load<std::uint16_t>(p + 12);
  const std::uint16_t upper = load<std::uint16_t>(p + 14);
  if (lower < kHeader || (lower - kHeader) % 2 != 0 || lower > upper || upper > size) {
    return std::nullopt;
  }
  return std::uint16_t((lower - kHeader) / 2);
}

// The one walker of a tree's pages, for the check and the salvage alike. It takes each page
// through its visitor (which keeps the pages reached), checks the page's kind, flags and free
// space and where its nodes lie, gives each branch key and each leaf node with its room to the
// visitor, and walks each child. A visitor has: name(), take(pgno) -> the page, fail(what),
// counted(leaf), branchKey(node, pgno), fixedKeys(page, count, pgno) and leaf(node, room, pgno).
//
// The check reads the nodes of a leaf page that do not lie as their headers say each through the
// room its offset gives it, so that it counts those damaged. The salvage is lenient: such a
// page's nodes that read one after another as LMDB packs them are the page's, whatever an offset
// of them says, and a branch page whose nodes lie packed, though a header's size is off, is
// walked.
class PageWalker {
 public:
  PageWalker(std::uint32_t pageSize, bool lenient) : pageSize_(pageSize), lenient_(lenient) {}

  // The page `pgno` at `level` of a tree `depth` deep; `fixed`: leaves of packed keys.
  template <class Visit>
  void walkPage(Visit& visit, std::uint64_t pgno, unsigned level, unsigned depth, bool fixed) {
    const unsigned char* p = visit.take(pgno);
    const std::uint16_t flags = load<std::uint16_t>(p + 10);
    const bool leafLevel = level == depth;
    const std::uint16_t want = leafLevel ? std::uint16_t(kLeaf | (fixed ? kLeaf2 : 0)) : kBranch;
    const auto named = [&] { return "page " + std::to_string(pgno) + " of " + visit.name(); };
    if ((flags & kKinds) != want) {
      visit.fail(named() + " at level " + std::to_string(level) + " of " + std::to_string(depth) +
                 " is not a " + (leafLevel ? "leaf" : "branch") + " page");
    }
    // The marks LMDB keeps in memory (dirty, loose, kept) are cleared before a page is written,
    // and LMDB trusts whatever it finds.
    if (flags != want) visit.fail(named() + " has flags " + hex(flags) + ", which LMDB never writes");
    const std::optional<std::uint16_t> n = nodeCount(p, pageSize_);
    if (!n) visit.fail(named() + " has its free space out of bounds");
    if (*n == 0) visit.fail(named() + " is empty");
    visit.counted(leafLevel);
    if (leafLevel && fixed) {
      visit.fixedKeys(p, *n, pgno);
      return;
    }
    const Lay lay = nodeRooms(p, pageSize_, *n, leafLevel, rooms_, scratch_);
    const auto at = [p](std::uint16_t i) { return load<std::uint16_t>(p + kHeader + 2 * std::size_t(i)); };
    if (lay == Lay::declared) {
      for (std::uint16_t i = 0; i < *n; ++i) {
        if (leafLevel) {
          visit.leaf(p + at(i), declaredSize(p + at(i), true), pgno);
        } else {
          branchNode(visit, p + at(i), i, pgno, level, depth, fixed);
        }
      }
      return;
    }
    if (leafLevel && lenient_ && readInTurn(p, pageSize_, *n, packed_)) {
      const std::vector<std::uint16_t> packed = packed_;
      for (const std::uint16_t node : packed) visit.leaf(p + node, declaredSize(p + node, true), pgno);
      return;
    }
    if (lay == Lay::outside) visit.fail("a node of " + named() + " lies outside it");
    if (!leafLevel && !lenient_) {
      visit.fail("the nodes of " + named() + " do not fill the room their page gives them");
    }
    if (lay == Lay::unplaced) visit.fail("the nodes of " + named() + " do not lie where its offsets say");
    // Nodes not packed as their headers say (a damaged page): each read through its room. A
    // value's duplicates walked meanwhile read other pages' rooms.
    const std::vector<std::uint16_t> rooms = rooms_;
    for (std::uint16_t i = 0; i < *n; ++i) {
      if (leafLevel) {
        visit.leaf(p + at(i), rooms[i], pgno);
      } else {
        branchNode(visit, p + at(i), i, pgno, level, depth, fixed);
      }
    }
  }

 private:
  // A branch node: its key (the first one's is not used), then its child page.
  template <class Visit>
  void branchNode(Visit& visit, const unsigned char* nd, std::uint16_t i, std::uint64_t pgno,
                  unsigned level, unsigned depth, bool fixed) {
    if (i > 0) visit.branchKey(nd, pgno);
    const std::uint64_t child = std::uint64_t(load<std::uint16_t>(nd)) |
                                std::uint64_t(load<std::uint16_t>(nd + 2)) << 16 |
                                std::uint64_t(load<std::uint16_t>(nd + 4)) << 32;
    walkPage(visit, child, level + 1, depth, fixed);
  }

  std::uint32_t pageSize_;
  bool lenient_;
  // Where a page's nodes lie, reused from page to page.
  std::vector<std::uint16_t> rooms_;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> scratch_;
  std::vector<std::uint16_t> packed_;
};

class Walker {
 public:
  // `skip`: a database left unwalked, whose pages count neither in use nor free (claimedBesides).
  Walker(const MappedFile& file, const std::string& path, std::uint32_t pageSize, const Meta& meta,
         std::string_view skip = {})
      : skip_(skip),
        base_(file.data()),
        path_(path),
        fileSize_(file.size()),
        pageSize_(pageSize),
        pages_(meta.lastPage + 1),
        txnId_(meta.txnId),
        used_(pages_),
        free_(pages_),
        pageWalker_(pageSize, false) {}

  void walkAll(const Meta& meta) {
    Tree freeList;
    freeList.name = "the free list";
    freeList.kind = Tree::Free;
    freeList.flags = MDB_INTEGERKEY;
    walkTree(freeList, meta.freeDb);
    Tree main;
    main.name = "the main database";
    main.kind = Tree::Main;
    // The databases the engine opens by name need a main database of plain keys.
    if (meta.mainDb.flags != 0) {
      fail("the main database has flags " + hex(meta.mainDb.flags) + ", it is opened with none");
    }
    main.flags = meta.mainDb.flags & (MDB_INTEGERKEY | MDB_REVERSEKEY);
    main.dbFlags = meta.mainDb.flags;
    walkTree(main, meta.mainDb);
    // The databases the records rebuild come last, once every other page in use is known: one
    // that is damaged (or reaches a page another tree or the free list holds) is noted, its
    // pages counted neither in use nor free, for the open to drop unread and rebuild.
    for (const auto& [name, record] : later_) {
      if (!rebuiltFromRecords(name, heldDefinitions_)) walkNamed(name, record);
    }
    for (const auto& [name, record] : later_) {
      if (rebuiltFromRecords(name, heldDefinitions_)) walkRebuilt(name, record);
    }
    // A records tree of a collection at its places whose keys are not all the size of the
    // places its id table names: a key size off, also in a tree of one node.
    for (const auto& [collection, tree] : objectKeySizes_) {
      const auto place = placeSizes_.find(collection);
      if (place == placeSizes_.end()) continue;
      const bool off = std::any_of(tree.second.begin(), tree.second.end(),
                                   [&](const auto& size) { return size.first != place->second; });
      if (off && std::find(salvage_.begin(), salvage_.end(), tree.first) == salvage_.end()) {
        salvage_.push_back(tree.first);
      }
    }
    if (!skip_.empty()) return;
    const std::uint64_t shared = used_.firstShared(free_);
    if (shared != kNoPage) {
      fail("the free list names page " + std::to_string(shared) + ", which is in use");
    }
  }

  // The pages in use or free, the skipped database's aside.
  PageSet claimed() const {
    PageSet all = used_;
    all.unite(free_);
    return all;
  }

  // The size of the places the id table of `collection` names, where they all have one.
  std::optional<std::uint16_t> placeSize(std::string_view collection) const {
    const auto found = placeSizes_.find(collection);
    if (found == placeSizes_.end()) return std::nullopt;
    return found->second;
  }

  std::uint64_t usedPages() const { return usedCount_; }
  std::uint64_t lastUsedPage() const { return lastUsed_; }
  std::uint64_t freePages() const { return freeCount_; }
  const std::vector<std::string>& toRebuild() const { return damaged_; }
  const std::vector<std::string>& toSalvage() const { return salvage_; }
  const std::vector<std::string>& entriesOff() const { return entriesOff_; }

 private:
  [[noreturn]] static void fail(const std::string& what) { throw ObjectDbError(what); }

  const unsigned char* page(std::uint64_t pgno) const { return base_ + pgno * pageSize_; }

  // A page's flags are those LMDB writes to the file: the marks it keeps in memory (dirty,
  // loose, kept) are cleared before a page is written, and LMDB trusts whatever it finds.
  void writtenFlags(const Tree& tree, std::uint16_t flags, std::uint16_t want,
                    std::uint64_t pgno) const {
    if (flags != want) {
      fail("page " + std::to_string(pgno) + " of " + tree.name + " has flags " + hex(flags) +
           ", which LMDB never writes");
    }
  }

  // A page of `tree` reached from its parent: in the file, not a meta page, not reached before.
  void take(const Tree& tree, std::uint64_t pgno) {
    if (pgno < 2) {
      fail(tree.name + " reaches meta page " + std::to_string(pgno));
    }
    if (pgno >= pages_) {
      fail(tree.name + " reaches page " + std::to_string(pgno) + " beyond the last page " +
           std::to_string(pages_ - 1));
    }
    inUse(tree, pgno);
    if (load<std::uint64_t>(page(pgno)) != pgno) {
      fail("page " + std::to_string(pgno) + " of " + tree.name + " holds page number " +
           std::to_string(load<std::uint64_t>(page(pgno))));
    }
  }

  // A page in use: once, and in the file. Pages past the file's end may be free (pages a commit
  // counted but freed before writing them); one in use means the file was cut short.
  void inUse(const Tree& tree, std::uint64_t pgno) {
    if (!used_.add(pgno)) {
      fail("page " + std::to_string(pgno) + " is reached twice (the second time from " + tree.name +
           ")");
    }
    if (taken_) {
      taken_->push_back(pgno);
      if (free_.contains(pgno)) {
        fail(tree.name + " reaches page " + std::to_string(pgno) + ", which the free list names");
      }
    }
    ++usedCount_;
    lastUsed_ = std::max(lastUsed_, pgno);
    if ((pgno + 1) * pageSize_ > fileSize_) {
      throw CutShort("The database file " + path_ + " is cut short: it holds " +
                     std::to_string(fileSize_) + " bytes of its " +
                     std::to_string(pages_ * pageSize_));
    }
  }

  void walkTree(Tree& tree, const DbRecord& db) {
    if (db.root == kNoPage) {
      if (db.depth != 0 || db.entries != 0 || db.branchPages != 0 || db.leafPages != 0 ||
          db.overflowPages != 0) {
        fail(tree.name + " has no root page but counts pages or entries");
      }
      return;
    }
    if (db.depth == 0 || db.depth > kMaxDepth) {
      fail(tree.name + " has a depth of " + std::to_string(db.depth));
    }
    tree.depth = db.depth;
    Visit visit{*this, tree};
    pageWalker_.walkPage(visit, db.root, 1, tree.depth, tree.fixed);
    const auto same = [&](const char* what, std::uint64_t recorded, std::uint64_t counted) {
      if (recorded != counted) {
        fail(tree.name + " counts " + std::to_string(recorded) + " " + what + ", its tree holds " +
             std::to_string(counted));
      }
    };
    same("branch pages", db.branchPages, tree.branchPages);
    same("leaf pages", db.leafPages, tree.leafPages);
    // A damaged node's overflow pages are not followed.
    if (tree.damagedNodes == 0) same("overflow pages", db.overflowPages, tree.overflowPages);
    same("entries", db.entries, tree.entries);
  }

  // Keys of a tree rise: each key above the one before, a leaf's first key at least the branch
  // key above it.
  void ordered(Tree& tree, Bytes key, bool bound, std::uint64_t pgno) {
    if (tree.kind == Tree::Free && key.size() != 8) {
      fail("the free list has a key of " + std::to_string(key.size()) + " bytes on page " +
           std::to_string(pgno));
    }
    if (tree.haveLast) {
      const int c = compareKeys(tree.flags, key, tree.last);
      if (c < 0 || (c == 0 && !(tree.lastIsBound && !bound))) {
        // Its neighbours keep their order to the keys before it.
        if (tree.salvageable) {
          ++tree.damagedNodes;
          return;
        }
        fail("keys of " + tree.name + " are out of order on page " + std::to_string(pgno));
      }
    }
    tree.last = key;
    tree.haveLast = true;
    tree.lastIsBound = bound;
  }

  // The page's node offsets: each node's header and key within `size` bytes.
  std::uint16_t keyCount(const Tree& tree, const unsigned char* p, std::size_t size,
                         std::uint64_t pgno) const {
    const std::optional<std::uint16_t> n = nodeCount(p, size);
    if (!n) {
      fail("page " + std::to_string(pgno) + " of " + tree.name +
           " has its free space out of bounds");
    }
    if (*n == 0) fail("page " + std::to_string(pgno) + " of " + tree.name + " is empty");
    return *n;
  }

  const unsigned char* node(const Tree& tree, const unsigned char* p, std::size_t size,
                            std::uint16_t i, std::uint64_t pgno) const {
    const std::uint16_t upper = load<std::uint16_t>(p + 14);
    const std::uint16_t at = load<std::uint16_t>(p + kHeader + 2 * std::size_t(i));
    if (at < upper || std::size_t(at) + kNode > size ||
        std::size_t(at) + kNode + load<std::uint16_t>(p + at + 6) > size) {
      fail("a node of page " + std::to_string(pgno) + " of " + tree.name + " lies outside it");
    }
    return p + at;
  }

  // A tree's pages as the page walk gives them.
  struct Visit {
    Walker& walker;
    Tree& tree;
    const std::string& name() const { return tree.name; }
    const unsigned char* take(std::uint64_t pgno) {
      walker.take(tree, pgno);
      return walker.page(pgno);
    }
    [[noreturn]] void fail(const std::string& what) const { Walker::fail(what); }
    void counted(bool leaf) { ++(leaf ? tree.leafPages : tree.branchPages); }
    void branchKey(const unsigned char* nd, std::uint64_t pgno) {
      walker.ordered(tree, Bytes(reinterpret_cast<const char*>(nd + kNode), load<std::uint16_t>(nd + 6)),
                     true, pgno);
    }
    void fixedKeys(const unsigned char* p, std::uint16_t n, std::uint64_t pgno) {
      walker.fixedKeys(tree, p, walker.pageSize_, n, tree.keySize, pgno);
      tree.entries += n;
    }
    void leaf(const unsigned char* nd, std::size_t room, std::uint64_t pgno) {
      walker.leafNode(tree, nd, room, pgno);
    }
  };

  // Packed keys of `size` bytes each.
  void fixedKeys(Tree& tree, const unsigned char* p, std::size_t pageBytes, std::uint16_t n,
                 std::uint32_t size, std::uint64_t pgno) {
    // LMDB moves a page's free space's end by each value's size less the offset's 2 bytes: the
    // values fill what the page does not keep free, the size its pad gives each one.
    const std::size_t lower = load<std::uint16_t>(p + 12);
    const std::size_t upper = load<std::uint16_t>(p + 14);
    if (size == 0 || kHeader + std::size_t(n) * size > pageBytes ||
        (pageBytes - upper) + (lower - kHeader) != std::size_t(n) * size) {
      fail("the values of page " + std::to_string(pgno) + " of " + tree.name + " lie outside it");
    }
    for (std::uint16_t i = 0; i < n; ++i) {
      const Bytes value(reinterpret_cast<const char*>(p + kHeader + std::size_t(i) * size), size);
      ordered(tree, value, false, pgno);
      if (tree.places == Tree::Places::holder) heldValue(tree, tree.dupKey, value);
    }
  }

  // A value of the holding index under `key`: its place is the key, then the id it begins with.
  static void heldValue(Tree& tree, Bytes key, Bytes value) {
    tree.placeSum += placeShare(key, value.substr(0, 8));
  }

  // A node of a records tree whose header does not fit: counted, and passed over.
  void damaged(Tree& tree, const std::string& what) {
    if (!tree.salvageable) fail(what);
    ++tree.damagedNodes;
  }

  void leafNode(Tree& tree, const unsigned char* nd, std::size_t room, std::uint64_t pgno) {
    ++tree.entries;
    const std::optional<LeafNode> read = readLeafNode(nd, room);
    if (!read) {
      const std::uint16_t flags = load<std::uint16_t>(nd + 4);
      damaged(tree, (flags & ~kNodeFlags)
                        ? "a value on page " + std::to_string(pgno) + " of " + tree.name +
                              " has flags " + hex(flags) + ", which LMDB never writes"
                        : "a value on page " + std::to_string(pgno) + " of " + tree.name +
                              " does not fill its room");
      return;
    }
    const std::uint16_t flags = read->flags;
    const Bytes key = read->key;
    const std::uint64_t dataSize = read->dataSize;
    const unsigned char* data = read->data;
    if (tree.salvageable && (flags & (kSubData | kDupData))) {
      damaged(tree, tree.name + " holds a value of flags " + hex(flags) + " on page " +
                        std::to_string(pgno));
      return;
    }
    ordered(tree, key, false, pgno);
    if (tree.salvageable) countKeySize(tree.keySizes, key.size());
    if (flags & kBigData) {
      if (flags & (kSubData | kDupData)) {
        fail("a value on page " + std::to_string(pgno) + " of " + tree.name + " has wrong flags");
      }
      data = overflow(tree, load<std::uint64_t>(data), dataSize);
      if (!data) return;
    }
    if (flags & kDupData) {
      if (!(tree.dbFlags & MDB_DUPSORT)) {
        fail(tree.name + " holds duplicate values on page " + std::to_string(pgno) +
             " but is not sorted by them");
      }
      --tree.entries;  // counted by its values
      duplicates(tree, key, flags, data, dataSize, pgno);
      return;
    }
    if (flags & kSubData) {
      if (tree.kind != Tree::Main) {
        fail(tree.name + " names a database on page " + std::to_string(pgno));
      }
      const std::string record(reinterpret_cast<const char*>(data), std::size_t(dataSize));
      if (key.starts_with("c/") || key.starts_with("i/") || key.starts_with("x/")) {
        later_.emplace_back(std::string(key), record);
      } else {
        walkNamed(key, record);
      }
      return;
    }
    const Bytes value(reinterpret_cast<const char*>(data), std::size_t(dataSize));
    if (tree.meta && key.starts_with("held/")) heldDefinitions_[std::string(key.substr(5))] = value;
    if (tree.meta && key.starts_with("composite/")) {
      compositeDefinitions_[std::string(key.substr(10))] = value;
    }
    switch (tree.places) {
      case Tree::Places::none:
        break;
      case Tree::Places::objects:
        tree.placeSum += placeShare(key);
        break;
      case Tree::Places::idTable:
        tree.placeSum += placeShare(value);
        tree.idsAgree = tree.idsAgree && key.size() == 8 && value.ends_with(key);
        if (value.size() != tree.placeSize) {
          tree.placeSizesDiffer = tree.placeSizesDiffer || tree.placeSize != 0;
          tree.placeSize = value.size();
        }
        break;
      case Tree::Places::holder:
        heldValue(tree, key, value);
        break;
    }
    if (tree.kind == Tree::Free) pageList(data, dataSize, key, pgno);
  }

  // A database's record in the main database, and its tree.
  void walkNamed(std::string_view name, const std::string& record) {
    if (record.size() != kDbRecord) {
      fail("the record of database \"" + printable(name) + "\" is " +
           std::to_string(record.size()) + " bytes long");
    }
    if (!skip_.empty() && name == skip_) return;
    const DbRecord db = readDb(reinterpret_cast<const unsigned char*>(record.data()));
    if (db.flags & ~kStoredDbFlags) {
      fail("the record of database \"" + printable(name) + "\" has unknown flags");
    }
    const std::optional<std::uint16_t> opened = openedWith(name);
    if (opened && db.flags != *opened) {
      fail("database \"" + printable(name) + "\" has flags " + hex(db.flags) +
           ", it is opened with " + hex(*opened));
    }
    Tree named;
    named.name = "database \"" + printable(name) + "\"";
    named.kind = Tree::Named;
    named.meta = name == "_meta";
    named.flags = db.flags & (MDB_INTEGERKEY | MDB_REVERSEKEY);
    named.dbFlags = db.flags;
    named.salvageable = holdsRecords(name, heldDefinitions_) && db.flags == 0;
    const std::string collection = placedCollection(name, named.places);
    walkTree(named, db);
    // The keys of records not at places are ids; those of objects at their places, places.
    std::optional<std::uint16_t> usual = usualKeySize(named.keySizes);
    if (named.salvageable && name.starts_with("c/")) usual = 8;
    if (named.places == Tree::Places::objects) {
      objectKeySizes_[collection] = {std::string(name), named.keySizes};
    }
    if (named.places == Tree::Places::idTable && named.placeSize != 0 && !named.placeSizesDiffer) {
      placeSizes_[collection] = std::uint16_t(named.placeSize);
    }
    if (usual) {
      // A key of another size than the others: a key size off within its node's rounding.
      for (const auto& [size, count] : named.keySizes) {
        if (size != *usual) named.damagedNodes += count;
      }
    }
    if (named.damagedNodes > 0) salvage_.emplace_back(name);
    if (named.places == Tree::Places::objects) {
      if (named.damagedNodes == 0) objectPlaces_[collection] = named.placeSum;
    } else if (named.places != Tree::Places::none) {
      // Entries that name other places than the objects lie at: the whole check compares them
      // with the objects, and the mend rebuilds them with what they still tell.
      const auto objects = objectPlaces_.find(collection);
      if (objects != objectPlaces_.end() &&
          (objects->second != named.placeSum || !named.idsAgree) &&
          std::find(entriesOff_.begin(), entriesOff_.end(), collection) == entriesOff_.end()) {
        entriesOff_.push_back(collection);
      }
    }
  }

  // The collection whose places the database names, and how; empty for another database.
  std::string placedCollection(std::string_view name, Tree::Places& places) const {
    places = Tree::Places::none;
    const auto slash = name.find('/', 2);
    const std::string collection(name.substr(2, slash == std::string_view::npos
                                                    ? std::string_view::npos
                                                    : slash - 2));
    const auto held = heldDefinitions_.find(collection);
    if (held == heldDefinitions_.end() || held->second.empty()) return {};
    if (name.starts_with("o/") && slash == std::string_view::npos) {
      places = Tree::Places::objects;
    } else if (name.starts_with("c/") && slash == std::string_view::npos) {
      places = Tree::Places::idTable;
    } else if (name.starts_with("x/") && slash != std::string_view::npos) {
      const auto definition = compositeDefinitions_.find(std::string(name.substr(2)));
      if (definition != compositeDefinitions_.end() &&
          definition->second.starts_with(held->second)) {
        places = Tree::Places::holder;
      }
    }
    return places == Tree::Places::none ? std::string() : collection;
  }

  // A database the records rebuild: what fails in it is noted, and its pages let go.
  void walkRebuilt(const std::string& name, const std::string& record) {
    const std::uint64_t count = usedCount_;
    const std::uint64_t last = lastUsed_;
    std::vector<std::uint64_t> taken;
    taken_ = &taken;
    try {
      walkNamed(name, record);
    } catch (const ObjectDbError&) {
      for (const std::uint64_t pgno : taken) used_.remove(pgno);
      usedCount_ = count;
      lastUsed_ = last;
      damaged_.push_back(name);
    }
    taken_ = nullptr;
  }

  // The data of an overflow run starting at `first`, `size` bytes long; none where a records
  // tree's node names a run that is not one, or one whose pages something else claims (its pages
  // are then not taken).
  const unsigned char* overflow(Tree& tree, std::uint64_t first, std::uint64_t size) {
    if (tree.salvageable) {
      const std::optional<std::uint32_t> run =
          overflowRun(base_, pageSize_, std::min<std::uint64_t>(pages_, fileSize_ / pageSize_),
                      first, size);
      bool claimed = !run || load<std::uint16_t>(page(first) + 10) != kOverflow;
      for (std::uint64_t i = 0; !claimed && i < *run; ++i) {
        claimed = used_.contains(first + i) || free_.contains(first + i);
      }
      if (claimed) {
        damaged(tree, "a value of " + tree.name + " names overflow page " + std::to_string(first));
        return nullptr;
      }
    }
    take(tree, first);
    const unsigned char* p = page(first);
    const std::uint16_t flags = load<std::uint16_t>(p + 10);
    if ((flags & kKinds) != kOverflow) {
      fail("page " + std::to_string(first) + " of " + tree.name + " is not an overflow page");
    }
    writtenFlags(tree, flags, kOverflow, first);
    const std::optional<std::uint32_t> count = overflowRun(base_, pageSize_, pages_, first, size);
    if (!count) {
      fail("overflow page " + std::to_string(first) + " of " + tree.name + " counts " +
           std::to_string(load<std::uint32_t>(p + 12)) + " pages for " + std::to_string(size) +
           " bytes");
    }
    for (std::uint64_t i = 1; i < *count; ++i) inUse(tree, first + i);
    tree.overflowPages += *count;
    return p + kHeader;
  }

  // A key's duplicate values: a sub-page in the node, or a tree of their own.
  void duplicates(Tree& tree, Bytes key, std::uint16_t flags, const unsigned char* data,
                  std::uint64_t size, std::uint64_t pgno) {
    const std::uint16_t dbFlags = tree.dbFlags;
    Tree dups;
    dups.name = tree.name + " (the values of one key)";
    dups.kind = Tree::Dups;
    dups.places = tree.places;
    if (tree.places == Tree::Places::holder) dups.dupKey.assign(key.data(), key.size());
    dups.flags = std::uint16_t(((dbFlags & MDB_INTEGERDUP) ? MDB_INTEGERKEY : 0) |
                               ((dbFlags & MDB_REVERSEDUP) ? MDB_REVERSEKEY : 0));
    dups.fixed = (dbFlags & MDB_DUPFIXED) != 0;
    if (flags & kSubData) {
      if (size != kDbRecord) {
        fail("a record of duplicate values on page " + std::to_string(pgno) + " of " + tree.name +
             " is " + std::to_string(size) + " bytes long");
      }
      const DbRecord db = readDb(data);
      dups.keySize = db.pad;
      if (dups.fixed && (db.pad == 0 || db.pad > pageSize_)) {
        fail("a record of duplicate values on page " + std::to_string(pgno) + " of " + tree.name +
             " gives them " + std::to_string(db.pad) + " bytes each");
      }
      walkTree(dups, db);
      tree.entries += dups.entries;
      tree.placeSum += dups.placeSum;
      return;
    }
    // A sub-page: a leaf page of `size` bytes inside the node.
    if (size < kHeader) {
      fail("the duplicate values on page " + std::to_string(pgno) + " of " + tree.name +
           " lie outside it");
    }
    // LMDB makes such a page marked dirty and writes it with its node as it is.
    const std::uint16_t pageFlags = load<std::uint16_t>(data + 10);
    if ((pageFlags & ~kDirty) != (kLeaf | kSubPage | (dups.fixed ? kLeaf2 : 0))) {
      fail("the duplicate values on page " + std::to_string(pgno) + " of " + tree.name +
           " are not a leaf");
    }
    const std::uint16_t n = keyCount(dups, data, std::size_t(size), pgno);
    if (dups.fixed) {
      fixedKeys(dups, data, std::size_t(size), n, load<std::uint16_t>(data + 8), pgno);
    } else {
      for (std::uint16_t i = 0; i < n; ++i) {
        const unsigned char* nd = node(dups, data, std::size_t(size), i, pgno);
        const Bytes value(reinterpret_cast<const char*>(nd + kNode), load<std::uint16_t>(nd + 6));
        ordered(dups, value, false, pgno);
        if (dups.places == Tree::Places::holder) heldValue(dups, dups.dupKey, value);
      }
    }
    tree.entries += n;
    tree.placeSum += dups.placeSum;
  }

  // A free list value: a count, then that many page numbers (LMDB reads no more than the count).
  void pageList(const unsigned char* data, std::uint64_t size, Bytes key, std::uint64_t pgno) {
    const std::uint64_t txn =
        load<std::uint64_t>(reinterpret_cast<const unsigned char*>(key.data()));
    if (txn > txnId_) {
      fail("the free list holds transaction " + std::to_string(txn) + ", after the last one " +
           std::to_string(txnId_));
    }
    const std::uint64_t count = size >= 8 ? load<std::uint64_t>(data) : 0;
    if (size < 8 || size % 8 != 0 || count > size / 8 - 1) {
      fail("the free list's entry of transaction " + std::to_string(txn) + " on page " +
           std::to_string(pgno) + " is not a list of pages");
    }
    for (std::uint64_t i = 1; i <= count; ++i) {
      const std::uint64_t freed = load<std::uint64_t>(data + 8 * i);
      if (freed < 2) fail("the free list names meta page " + std::to_string(freed));
      if (freed >= pages_) {
        fail("the free list names page " + std::to_string(freed) + " beyond the last page " +
             std::to_string(pages_ - 1));
      }
      if (!free_.add(freed)) fail("the free list names page " + std::to_string(freed) + " twice");
      ++freeCount_;
    }
  }

  std::string skip_;
  const unsigned char* base_;
  const std::string& path_;
  std::size_t fileSize_;
  std::uint32_t pageSize_;
  std::uint64_t pages_;
  std::uint64_t txnId_;
  PageSet used_;
  PageSet free_;
  std::uint64_t usedCount_ = 0;
  std::uint64_t freeCount_ = 0;
  std::uint64_t lastUsed_ = 1;
  // Databases walked after the main one (their names and records), the pages a database the
  // records rebuild has reached so far, and those of such databases found damaged.
  std::vector<std::pair<std::string, std::string>> later_;
  std::vector<std::uint64_t>* taken_ = nullptr;
  std::vector<std::string> damaged_;
  std::vector<std::string> salvage_;
  // The definitions the metadata holds of the order of each collection at its places (those
  // whose objects lie at their places) and of
  // each composite index ("<collection>/<index>"); what the objects' places of each collection
  // add up to; the collections whose id table or holding index names other places.
  HeldDefinitions heldDefinitions_;
  std::map<std::string, std::string, std::less<>> compositeDefinitions_;
  std::map<std::string, std::uint64_t, std::less<>> objectPlaces_;
  std::vector<std::string> entriesOff_;
  // The key sizes of each collection's objects at their places (the database's name, the
  // sizes), and the size of the places each id table names.
  std::map<std::string, std::pair<std::string, std::vector<std::pair<std::uint16_t, std::uint64_t>>>,
           std::less<>>
      objectKeySizes_;
  std::map<std::string, std::uint16_t, std::less<>> placeSizes_;
  PageWalker pageWalker_;
};

// Reads a records tree's entries from the file's pages, each leaf node through its room: the
// tree is walked once (the lenient page walk), its leaf nodes kept in its order.
class Salvager {
 public:
  Salvager(const MappedFile& file, std::uint32_t pageSize, std::string_view name)
      : base_(file.data()),
        pageSize_(pageSize),
        pages_(file.size() / pageSize),
        name_("database \"" + printable(name) + "\""),
        seen_(pages_) {}

  // How many entries the tree holds, where its pages, its nodes and its record's counts agree;
  // none otherwise.
  std::optional<std::uint64_t> countWhole(const DbRecord& db) {
    if (db.root == kNoPage) {
      if (db.entries == 0 && db.depth == 0) return 0;
      return std::nullopt;
    }
    try {
      walkTree(db);
    } catch (const ObjectDbError&) {
      return std::nullopt;
    }
    for (const auto& [nd, room] : nodes_) {
      const std::optional<LeafNode> read = readLeafNode(nd, room);
      if (!read || (read->flags != 0 &&
                    !(read->flags == kBigData &&
                      overflowRun(base_, pageSize_, pages_, load<std::uint64_t>(read->data),
                                  read->dataSize)))) {
        return std::nullopt;
      }
    }
    if (nodes_.size() != db.entries || branches_ != db.branchPages || leaves_ != db.leafPages) {
      return std::nullopt;
    }
    return nodes_.size();
  }

  // `elsewhere`: the pages the file's other trees and its free list claim, where they are known;
  // `keySize`: the size the collection gives its keys, where it is known (else the size most of
  // the tree's whole nodes have).
  void walk(const DbRecord& db, const PageSet* elsewhere, std::optional<std::uint16_t> keySize,
            const SalvagedEntry& entry) {
    if (db.root == kNoPage) return;
    elsewhere_ = elsewhere;
    // The tree's own pages and its leaf nodes, then the key size of its whole nodes, then the
    // overflow runs its nodes name, then the entries.
    walkTree(db);
    std::vector<std::pair<std::uint16_t, std::uint64_t>> sizes;
    for (const auto& [nd, room] : nodes_) {
      const std::optional<LeafNode> read = readLeafNode(nd, room);
      if (read && (read->flags & ~kBigData) == 0) countKeySize(sizes, read->key.size());
    }
    usual_ = keySize ? keySize : usualKeySize(sizes);
    for (const auto& [nd, room] : nodes_) {
      const Plan plan = planOf(nd, room);
      for (std::uint64_t i = 0; i < plan.run; ++i) claim(plan.first + i);
      if (plan.first != kNoPage && plan.run == 0) ++lost_;
    }
    for (const auto& [nd, room] : nodes_) give(nd, room, entry);
  }

  // The page walk's visitor.
  const std::string& name() const { return name_; }
  [[noreturn]] void fail(const std::string& what) const {
    throw ObjectDbError("The pages of " + name_ + " cannot be read: " + what);
  }
  const unsigned char* take(std::uint64_t pgno) {
    if (pgno < 2 || pgno >= pages_) fail("page " + std::to_string(pgno) + " lies outside the file");
    if (!seen_.add(pgno)) fail("page " + std::to_string(pgno) + " is reached twice");
    const unsigned char* p = base_ + pgno * pageSize_;
    if (load<std::uint64_t>(p) != pgno) fail("page " + std::to_string(pgno) + " is another one");
    claim(pgno);
    return p;
  }
  void counted(bool leaf) { ++(leaf ? leaves_ : branches_); }
  void branchKey(const unsigned char*, std::uint64_t) {}
  void fixedKeys(const unsigned char*, std::uint16_t, std::uint64_t) {}
  void leaf(const unsigned char* nd, std::size_t room, std::uint64_t) { nodes_.emplace_back(nd, room); }

 private:
  // Walks the tree once: its pages claimed, its leaf nodes kept with their rooms.
  void walkTree(const DbRecord& db) {
    if (db.depth == 0 || db.depth > kMaxDepth) fail("a depth of " + std::to_string(db.depth));
    claims_.assign(pages_, 0);
    PageWalker(pageSize_, true).walkPage(*this, db.root, 1, db.depth, false);
  }

  void claim(std::uint64_t pgno) {
    if (pgno < claims_.size() && claims_[pgno] < 0xFF) ++claims_[pgno];
  }

  // Whether the `count` pages from `first` lie in the file and nothing but `own` claims of this
  // tree's nodes claim them.
  bool claimedBy(std::uint64_t first, std::uint64_t count, unsigned own) const {
    if (first < 2 || first >= pages_ || count > pages_ - first) return false;
    for (std::uint64_t p = first; p < first + count; ++p) {
      if (claims_[p] != own || (elsewhere_ && elsewhere_->holds(p))) return false;
    }
    return true;
  }

  // What a leaf node is read as: its key, and its value in the page (the likeliest first) or on
  // the overflow run from `first`, `size` bytes long (`run` pages where the run judge takes it).
  struct Plan {
    Bytes key;
    Salvaged how = Salvaged::aside;
    std::vector<Bytes> values;
    std::uint64_t first = kNoPage;
    std::uint64_t size = 0;
    std::uint32_t run = 0;
    // Every byte of the node after the key.
    Bytes rest;
  };

  static Bytes bytes(const unsigned char* p, std::size_t size) {
    return Bytes(reinterpret_cast<const char*>(p), size);
  }

  // The values a node's room may hold after a key of `keySize` bytes: all of it, or all but the
  // pad LMDB may have added. First the one of the size its header gives, else of that size's
  // parity (a bit above the lowest off).
  static void roomValues(Plan& plan, const unsigned char* nd, std::size_t room,
                         std::size_t keySize, std::uint64_t declared) {
    const std::size_t avail = room - kNode - keySize;
    const bool shorterFirst =
        declared == avail - 1 || (declared != avail && declared % 2 != avail % 2);
    for (const std::size_t size : {shorterFirst ? avail - 1 : avail, shorterFirst ? avail : avail - 1}) {
      if (size > avail || size == 0) continue;
      const Bytes value = bytes(nd + kNode + keySize, size);
      if (std::find(plan.values.begin(), plan.values.end(), value) == plan.values.end()) {
        plan.values.push_back(value);
      }
    }
  }

  Plan planOf(const unsigned char* nd, std::size_t room) const {
    Plan plan;
    const std::uint16_t keySize = load<std::uint16_t>(nd + 6);
    const std::uint64_t dataSize =
        std::uint64_t(load<std::uint16_t>(nd)) | std::uint64_t(load<std::uint16_t>(nd + 2)) << 16;
    const std::optional<LeafNode> read = readLeafNode(nd, room);
    const auto onRun = [&](std::uint64_t first) {
      plan.first = first;
      plan.size = dataSize;
      plan.run = overflowRun(base_, pageSize_, pages_, first, dataSize).value_or(0);
    };
    if (read && (!usual_ || read->key.size() == *usual_) && (read->flags & ~kBigData) == 0) {
      plan.key = read->key;
      plan.rest = bytes(nd + kNode + keySize, room - kNode - keySize);
      plan.how = Salvaged::whole;
      if (read->flags == kBigData) {
        onRun(load<std::uint64_t>(read->data));
      } else {
        plan.values.push_back(bytes(read->data, std::size_t(dataSize)));
        roomValues(plan, nd, room, keySize, dataSize);
      }
      return plan;
    }
    if (usual_ && kNode + *usual_ < room) {
      // One field of its header off: the key of the usual size; the value as long as its header
      // says where that fills the room, or a value on overflow pages whose number fills it, or
      // as long as the room allows.
      plan.key = bytes(nd + kNode, *usual_);
      plan.rest = bytes(nd + kNode + *usual_, room - kNode - *usual_);
      plan.how = Salvaged::mended;
      const bool fits = dataSize <= room && evenSize(kNode + *usual_ + dataSize) == room;
      if (!fits && evenSize(kNode + *usual_ + 8) == room) {
        onRun(load<std::uint64_t>(nd + kNode + *usual_));
        return plan;
      }
      roomValues(plan, nd, room, *usual_, dataSize);
      return plan;
    }
    // Kept as its header splits it, within its room.
    const std::size_t inKey = std::min<std::size_t>(keySize, room - kNode);
    plan.key = bytes(nd + kNode, inKey);
    plan.rest = bytes(nd + kNode + inKey, room - kNode - inKey);
    return plan;
  }

  // How many of the marks of a run's first page holding `size` bytes the page at `first` bears:
  // its number, its kind, a page count enough for the value within the file.
  int runMarks(std::uint64_t first, std::uint64_t size) const {
    const unsigned char* p = base_ + first * pageSize_;
    const std::uint32_t count = load<std::uint32_t>(p + 12);
    return int(load<std::uint64_t>(p) == first) +
           int((load<std::uint16_t>(p + 10) & kKinds) == kOverflow) +
           int(count >= runPages(size, pageSize_) && count <= pages_ - first);
  }

  // The run a node whose page number or whose run's first page is off names: the pages from its
  // number, where that page bears most marks of the run and nothing claims them; else, where it
  // is the tree's one node whose run is lost and the file's other trees are known, the one whole
  // run of the file that nothing claims. None where no such run is found.
  std::optional<Bytes> findRun(std::uint64_t first, std::uint64_t size) {
    const std::uint64_t need = runPages(size, pageSize_);
    std::optional<std::uint64_t> found;
    if (claimedBy(first, need, 0) && runMarks(first, size) >= 2) {
      found = first;
    } else if (elsewhere_ && lost_ == 1) {
      for (std::uint64_t at = 2; at < pages_; ++at) {
        const std::optional<std::uint32_t> run = overflowRun(base_, pageSize_, pages_, at, size);
        if (!run || !claimedBy(at, *run, 0)) continue;
        if (found) return std::nullopt;  // more than one: none is its own for certain
        found = at;
      }
    }
    if (!found) return std::nullopt;
    for (std::uint64_t p = *found; p < *found + need; ++p) claims_[p] = 0xFF;
    return bytes(base_ + *found * pageSize_ + kHeader, std::size_t(size));
  }

  void give(const unsigned char* nd, std::size_t room, const SalvagedEntry& entry) {
    const Plan plan = planOf(nd, room);
    SalvagedNode out;
    out.key = plan.key;
    out.how = plan.how;
    out.aside = plan.rest;
    if (plan.first == kNoPage) {
      out.values = plan.values;
    } else if (plan.run && claimedBy(plan.first, plan.run, 1)) {
      out.values.push_back(bytes(base_ + plan.first * pageSize_ + kHeader, plan.size));
      out.aside = out.values.front();
    } else if (plan.run) {
      // A run another node, tree or the free list claims too is given to neither.
      out.how = Salvaged::claimedTwice;
    } else {
      if (const std::optional<Bytes> run = findRun(plan.first, plan.size)) out.aside = *run;
      out.how = Salvaged::aside;
    }
    entry(out);
  }

  const unsigned char* base_;
  std::uint32_t pageSize_;
  std::uint64_t pages_;
  std::string name_;
  std::uint64_t branches_ = 0;
  std::uint64_t leaves_ = 0;
  PageSet seen_;  // the walk reaches each page once
  // The tree's leaf nodes in its order, each with its room.
  std::vector<std::pair<const unsigned char*, std::size_t>> nodes_;
  // How many times the tree's pages and its nodes' runs claim each page (0xFF: a run found for
  // a node whose number was off).
  std::vector<unsigned char> claims_;
  const PageSet* elsewhere_ = nullptr;
  std::optional<std::uint16_t> usual_;
  // How many nodes name a run that is not one.
  std::uint64_t lost_ = 0;
};

// The pages every tree of the file but `skip` and its free list claim, and the size of the places
// the id table of `collection` names; none where the file's other trees cannot be walked.
struct Claims {
  PageSet pages{0};
  std::optional<std::uint16_t> placeSize;
};

std::optional<Claims> claimsBesides(const MappedFile& file, const std::string& path,
                                    std::uint32_t pageSize, std::string_view skip,
                                    std::string_view collection);

// The latest transaction the free list of `meta` names (0 for an empty list), read down its last
// keys; none where a page on the way is not what it should be.
std::optional<std::uint64_t> lastFreeing(const MappedFile& file, std::uint32_t pageSize,
                                         const Meta& meta) {
  std::uint64_t pgno = meta.freeDb.root;
  if (pgno == kNoPage) return 0;
  const std::uint64_t pages = file.size() / pageSize;
  for (unsigned level = 1; level <= meta.freeDb.depth && level <= kMaxDepth; ++level) {
    if (pgno < 2 || pgno >= pages) return std::nullopt;
    const unsigned char* p = file.data() + pgno * pageSize;
    const std::uint16_t flags = load<std::uint16_t>(p + 10);
    const std::uint16_t lower = load<std::uint16_t>(p + 12);
    const std::uint16_t upper = load<std::uint16_t>(p + 14);
    if (load<std::uint64_t>(p) != pgno || lower <= kHeader || (lower - kHeader) % 2 != 0 ||
        lower > upper || upper > pageSize) {
      return std::nullopt;
    }
    const std::uint16_t at = load<std::uint16_t>(p + lower - 2);
    if (at < upper || std::size_t(at) + kNode + 8 > pageSize) return std::nullopt;
    const unsigned char* nd = p + at;
    const bool leaf = level == meta.freeDb.depth;
    if (flags != (leaf ? kLeaf : kBranch)) return std::nullopt;
    if (leaf) {
      if (load<std::uint16_t>(nd + 6) != 8) return std::nullopt;
      return load<std::uint64_t>(nd + kNode);
    }
    pgno = std::uint64_t(load<std::uint16_t>(nd)) | std::uint64_t(load<std::uint16_t>(nd + 2)) << 16 |
           std::uint64_t(load<std::uint16_t>(nd + 4)) << 32;
  }
  return std::nullopt;
}

// The page size the file was made with: meta page 0's, or where that page is damaged, the size
// at which page 1 is a whole meta page giving it.
std::optional<std::uint32_t> pageSizeOf(const MappedFile& file) {
  if (file.size() >= kMetaEnd) {
    const std::uint32_t size = load<std::uint32_t>(file.data() + kFreeDbAt);
    if (size >= 512 && size <= 65536 && (size & (size - 1)) == 0 &&
        readMeta(file, 0, size).fault.empty()) {
      return size;
    }
  }
  const auto system = std::uint32_t(::sysconf(_SC_PAGESIZE));
  if (system >= 512 && readMeta(file, 1, system).fault.empty()) return system;
  for (std::uint32_t size = 512; size <= 65536; size *= 2) {
    if (readMeta(file, 1, size).fault.empty()) return size;
  }
  return std::nullopt;
}

struct Checked {
  FilePages pages;
  Meta newest;
};

// The commit the read transaction `txnId` holds is gone from both meta pages: the store moved on
// while it was read, and is read again.
class CommitGone : public ObjectDbError {
 public:
  using ObjectDbError::ObjectDbError;
};

// The part of both meta pages that commits write, as the file holds it now.
std::vector<unsigned char> metaBytes(const MappedFile& file) {
  const std::size_t pageSize = pageSizeOf(file).value_or(0);
  std::vector<unsigned char> bytes;
  for (const std::size_t at : {std::size_t(0), pageSize}) {
    const std::size_t end = std::min(file.size(), at + kMetaEnd);
    if (at < end) bytes.insert(bytes.end(), file.data() + at, file.data() + end);
  }
  return bytes;
}

// Whether `meta` holds the records of the free list and the main database that the read
// transaction `txn` took from its commit's meta page as it began. A meta page read while a
// writer wrote it again mixes two commits, whose records differ: each commit adds a record to
// the free list, which the held commit keeps from reuse.
bool heldAsRead(const Meta& meta, MDB_txn* txn) {
  const auto same = [txn](MDB_dbi dbi, const DbRecord& db) {
    MDB_stat held{};
    return mdb_stat(txn, dbi, &held) == MDB_SUCCESS && held.ms_depth == db.depth &&
           held.ms_branch_pages == db.branchPages && held.ms_leaf_pages == db.leafPages &&
           held.ms_overflow_pages == db.overflowPages && held.ms_entries == db.entries;
  };
  constexpr MDB_dbi kFreeDbi = 0;
  constexpr MDB_dbi kMainDbi = 1;
  return same(kFreeDbi, meta.freeDb) && same(kMainDbi, meta.mainDb);
}

// Checks the file through its newest meta page or, given `held`, through the commit a read
// transaction holds (which LMDB keeps from reuse while it lasts).
Checked check(const MappedFile& file, const std::string& path,
              std::optional<std::uint64_t> held = std::nullopt) {
  const auto damaged = [&](const std::string& what) {
    return ObjectDbError("The database file " + path + " is damaged: " + what);
  };
  const std::optional<std::uint32_t> pageSize = pageSizeOf(file);
  if (!pageSize) throw damaged("neither meta page is whole");
  const Meta metas[2] = {readMeta(file, 0, *pageSize), readMeta(file, 1, *pageSize)};
  Checked out;
  out.pages.pageSize = *pageSize;
  // A commit made since the read began: another process writes the store, and LMDB wrote that
  // page; only the held commit is read.
  bool laterCommit = false;
  if (held) {
    const int at = int(*held & 1);
    if (metas[at].fault.empty() && metas[at].txnId == *held) {
      laterCommit = metas[1 - at].txnId > *held;
      out.pages.newestMeta = at;
    } else if (metas[1 - at].txnId != *held) {
      throw CommitGone("The database file " + path + " moved on from transaction " +
                       std::to_string(*held) + " while it was read");
    }
  }
  if (laterCommit) {
    // Judged as the file once that commit is the newest.
  } else if (metas[0].fault.empty() && metas[1].fault.empty()) {
    // As LMDB picks: the higher transaction id, page 0 on a tie.
    out.pages.newestMeta = metas[1].txnId > metas[0].txnId ? 1 : 0;
    // Each commit writes the page of the one before it: another gap means one of the ids is
    // damaged. The page LMDB opens on must hold the later commit (not the older page with its id
    // grown past the newest, nor the newest with its id fallen below): its free list names a
    // later freeing transaction than the other's, as each commit frees the pages it copies.
    const Meta& newest = metas[out.pages.newestMeta];
    const Meta& older = metas[1 - out.pages.newestMeta];
    if (newest.txnId != older.txnId + 1 && newest.txnId != 0) {
      const std::optional<std::uint64_t> newestFreed = lastFreeing(file, *pageSize, newest);
      const std::optional<std::uint64_t> olderFreed = lastFreeing(file, *pageSize, older);
      if (!newestFreed || !olderFreed || *newestFreed <= *olderFreed) {
        throw damaged("its meta pages hold transactions " + std::to_string(metas[0].txnId) +
                      " and " + std::to_string(metas[1].txnId) + ", not one after the other");
      }
    }
  } else {
    const int whole = metas[0].fault.empty() ? 0 : 1;
    const Meta& other = metas[1 - whole];
    // A damaged page that may have held a later commit than the whole one: opening on the whole
    // one could lose that commit. A page that is not a meta page at all holds no id to go by.
    if (other.marks >= 2 && other.txnId >= metas[whole].txnId) {
      throw damaged("meta page " + std::to_string(1 - whole) + " (" + other.fault +
                    ") may be the newest");
    }
    out.pages.newestMeta = whole;
    out.pages.olderMetaDamaged = true;
  }
  const Meta& meta = metas[out.pages.newestMeta];
  out.newest = meta;
  out.pages.txnId = meta.txnId;
  out.pages.lastPage = meta.lastPage;
  // Each page up to the last is in use, so in the file, or named by the free list, whose
  // entries take 8 bytes of the file each: a larger count is damage (and no bitmap is made
  // for it).
  const std::uint64_t filePages = file.size() / *pageSize;
  if (meta.lastPage < 1 || meta.lastPage >= filePages + file.size() / 8 + 2) {
    throw damaged("its last page is " + std::to_string(meta.lastPage) + ", in a file of " +
                  std::to_string(filePages) + " pages");
  }
  // A file cut short (a copy or a truncation) is refused before any page past its end is read.
  Walker walker(file, path, *pageSize, meta);
  try {
    walker.walkAll(meta);
  } catch (const CutShort&) {
    throw;
  } catch (const ObjectDbError& error) {
    throw damaged(error.what());
  }
  out.pages.lastUsedPage = walker.lastUsedPage();
  out.pages.usedPages = walker.usedPages();
  out.pages.freePages = walker.freePages();
  out.pages.toRebuild = walker.toRebuild();
  out.pages.toSalvage = walker.toSalvage();
  out.pages.entriesOff = walker.entriesOff();
  return out;
}

std::optional<Claims> claimsBesides(const MappedFile& file, const std::string& path,
                                    std::uint32_t pageSize, std::string_view skip,
                                    std::string_view collection) {
  const Meta metas[2] = {readMeta(file, 0, pageSize), readMeta(file, 1, pageSize)};
  // The meta page LMDB opened the file on.
  int newest = 0;
  if (metas[0].fault.empty() && metas[1].fault.empty()) {
    newest = metas[1].txnId > metas[0].txnId ? 1 : 0;
  } else if (!metas[0].fault.empty()) {
    if (!metas[1].fault.empty()) return std::nullopt;
    newest = 1;
  }
  const Meta& meta = metas[newest];
  if (meta.lastPage < 1 || meta.lastPage >= file.size() / pageSize + file.size() / 8 + 2) {
    return std::nullopt;
  }
  try {
    Walker walker(file, path, pageSize, meta, skip);
    walker.walkAll(meta);
    Claims out;
    out.pages = walker.claimed();
    out.placeSize = walker.placeSize(collection);
    return out;
  } catch (const ObjectDbError&) {
    return std::nullopt;
  }
}

// The older meta page as mendOlderMetaPage writes it: a copy of the newest with the transaction
// id before it, for a file whose older meta page alone is damaged (none for another file). Only
// the meta pages are read of a file whose meta pages are both whole.
struct MendedMeta {
  int older = 0;
  std::vector<unsigned char> page;
};

std::optional<MendedMeta> mendedMeta(const MappedFile& mapped, const std::string& path) {
  if (mapped.size() == 0) return std::nullopt;
  const std::optional<std::uint32_t> pageSize = pageSizeOf(mapped);
  if (!pageSize) return std::nullopt;
  if (readMeta(mapped, 0, *pageSize).fault.empty() && readMeta(mapped, 1, *pageSize).fault.empty()) {
    return std::nullopt;
  }
  Checked checked;
  try {
    checked = check(mapped, path);
  } catch (const ObjectDbError&) {
    return std::nullopt;
  }
  if (!checked.pages.olderMetaDamaged) return std::nullopt;
  const int newest = checked.pages.newestMeta;
  MendedMeta out;
  out.older = 1 - newest;
  const unsigned char* from = mapped.data() + std::size_t(newest) * *pageSize;
  out.page.assign(from, from + *pageSize);
  const std::uint64_t pgno = std::uint64_t(out.older);
  std::memcpy(out.page.data(), &pgno, 8);
  // The commit before the newest: LMDB keeps the newest's pages from reuse until a commit
  // after it, which writes this page again.
  const std::uint64_t txnId = checked.pages.txnId > 0 ? checked.pages.txnId - 1 : 0;
  std::memcpy(out.page.data() + kTxnIdAt, &txnId, 8);
  return out;
}

// The start and end of the mapping of `name` in this process.
std::optional<std::pair<std::uintptr_t, std::uintptr_t>> mappingNamed(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.size() < name.size() || line.compare(line.size() - name.size(), name.size(), name)) {
      continue;
    }
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) == 2) {
      return std::make_pair(start, end);
    }
  }
  return std::nullopt;
}

// Where LMDB refuses the file for its older meta page alone: LMDB opened on a file in memory
// holding the two meta pages as mended and the file's size, with the file's own pages mapped
// over the rest of its map. Nothing is written and no room is taken but the two pages.
MDB_env* openThroughNewestMeta(const std::string& path, unsigned maxDbs, unsigned flags) {
  std::vector<unsigned char> metas;
  std::size_t fileSize = 0;
  {
    const MappedFile mapped(path);
    const std::optional<MendedMeta> mended = mendedMeta(mapped, path);
    if (!mended) return nullptr;
    const std::size_t pageSize = mended->page.size();
    const auto system = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if ((2 * pageSize) % system != 0) return nullptr;
    fileSize = mapped.size();
    metas.assign(mapped.data(), mapped.data() + std::min(fileSize, 2 * pageSize));
    metas.resize(2 * pageSize);
    std::memcpy(metas.data() + std::size_t(mended->older) * pageSize, mended->page.data(),
                pageSize);
  }
  static std::atomic<unsigned> made{0};
  const std::string name = "zelvora-meta-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
  const int memory = ::memfd_create(name.c_str(), MFD_CLOEXEC);
  if (memory < 0) lmdb::fail(errno, "Reading", path);
  const bool written = ::ftruncate(memory, off_t(fileSize)) == 0 &&
                       ::pwrite(memory, metas.data(), metas.size(), 0) == ssize_t(metas.size());
  const int writeError = errno;
  MDB_env* env = nullptr;
  int rc = written ? mdb_env_create(&env) : writeError;
  if (rc == MDB_SUCCESS) rc = mdb_env_set_maxdbs(env, maxDbs);
  if (rc == MDB_SUCCESS) {
    const std::string memoryPath = "/proc/self/fd/" + std::to_string(memory);
    rc = mdb_env_open(env, memoryPath.c_str(), flags, 0600);
  }
  ::close(memory);  // LMDB holds a descriptor of its own
  if (rc == MDB_SUCCESS) {
    // LMDB's map of the file in memory, as the process's maps list it.
    const std::optional<std::pair<std::uintptr_t, std::uintptr_t>> map =
        mappingNamed("/memfd:" + name + " (deleted)");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    void* over = MAP_FAILED;
    if (map && fd >= 0 && map->second - map->first > metas.size()) {
      over = ::mmap(reinterpret_cast<void*>(map->first + metas.size()),
                    map->second - map->first - metas.size(), PROT_READ, MAP_SHARED | MAP_FIXED,
                    fd, off_t(metas.size()));
    }
    rc = over != MAP_FAILED ? MDB_SUCCESS : map && fd >= 0 ? errno : MDB_PANIC;
    if (fd >= 0) ::close(fd);
  }
  if (rc != MDB_SUCCESS) {
    if (env) mdb_env_close(env);
    lmdb::fail(rc, "Opening", path);
  }
  return env;
}

}  // namespace
}  // namespace zelvora::objectdb::raw

namespace zelvora::objectdb {

FilePages checkFilePages(const std::filesystem::path& file) {
  const std::string path = file.string();
  raw::MappedFile mapped(path);
  return raw::check(mapped, path).pages;
}

void salvageTree(const std::filesystem::path& file, std::string_view name,
                 std::string_view record, const SalvagedEntry& entry) {
  const std::string path = file.string();
  const raw::MappedFile mapped(path);
  const std::optional<std::uint32_t> pageSize = raw::pageSizeOf(mapped);
  if (!pageSize) throw ObjectDbError("The database file " + path + " has no whole meta page");
  if (record.size() != raw::kDbRecord) {
    throw ObjectDbError("The record of database \"" + raw::printable(name) + "\" is damaged");
  }
  // The keys of records not at places are ids; those of objects at their places, places of the
  // size the id table names.
  const std::string_view collection = name.size() > 2 ? name.substr(2) : std::string_view();
  const std::optional<raw::Claims> claims =
      raw::claimsBesides(mapped, path, *pageSize, name, collection);
  std::optional<std::uint16_t> keySize;
  if (name.starts_with("c/")) {
    keySize = 8;
  } else if (claims) {
    keySize = claims->placeSize;
  }
  raw::Salvager(mapped, *pageSize, name)
      .walk(raw::readDb(reinterpret_cast<const unsigned char*>(record.data())),
            claims ? &claims->pages : nullptr, keySize, entry);
}

std::optional<std::uint64_t> wholeTreeEntries(const std::filesystem::path& file,
                                              std::string_view record) {
  const std::string path = file.string();
  const raw::MappedFile mapped(path);
  const std::optional<std::uint32_t> pageSize = raw::pageSizeOf(mapped);
  if (!pageSize || record.size() != raw::kDbRecord) return std::nullopt;
  return raw::Salvager(mapped, *pageSize, {})
      .countWhole(raw::readDb(reinterpret_cast<const unsigned char*>(record.data())));
}

FilePages checkHeldCommit(const std::filesystem::path& file, MDB_txn* txn) {
  const std::string path = file.string();
  // The commit is read from its meta page after the transaction began, as LMDB reads it; a
  // writer that committed twice in between has written that page again, and one that does so
  // while it is read leaves a mix of two commits.
  constexpr int kTries = 100;
  // A failure that a later commit's meta page may explain is read again a few times: damage
  // fails each time.
  int failuresLeft = 3;
  for (int attempt = 1;; ++attempt) {
    try {
      // Mapped once the transaction holds its commit: the file holds every page of it.
      raw::MappedFile mapped(path);
      const std::vector<unsigned char> before = raw::metaBytes(mapped);
      const std::uint64_t held = mdb_txn_id(txn);
      std::optional<raw::Checked> checked;
      try {
        checked = raw::check(mapped, path, held);
      } catch (const raw::CommitGone&) {
        throw;
      } catch (const ObjectDbError& error) {
        // A failure read beside a meta page written since may come of that page half written.
        if (attempt == kTries || --failuresLeft == 0 || raw::metaBytes(mapped) == before) throw;
        throw raw::CommitGone(error.what());
      }
      if (checked->newest.txnId == held && !raw::heldAsRead(checked->newest, txn)) {
        throw raw::CommitGone("The database file " + path + " had the meta page of transaction " +
                              std::to_string(held) + " written again while it was read");
      }
      return checked->pages;
    } catch (const raw::CommitGone&) {
      if (attempt == kTries) throw;
    }
    mdb_txn_reset(txn);
    lmdb::check(mdb_txn_renew(txn), "Reading", path);
  }
}

namespace {

// Never destroyed: a store held by another static object closes during the process's exit, after
// statics made later than it are gone.
std::mutex& openHereMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::map<std::string, int>& openHere() {
  static auto* files = new std::map<std::string, int>;
  return *files;
}

bool isOpenHere(const std::filesystem::path& file) {
  const std::lock_guard lock(openHereMutex());
  return openHere().contains(storeKey(file));
}

}  // namespace

std::string storeKey(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
  return (ec ? file : canonical).string();
}

void noteOpened(const std::filesystem::path& file) {
  const std::string key = storeKey(file);
  const std::lock_guard lock(openHereMutex());
  ++openHere()[key];
}

void noteClosed(const std::filesystem::path& file) {
  const std::string key = storeKey(file);
  const std::lock_guard lock(openHereMutex());
  const auto it = openHere().find(key);
  if (it != openHere().end() && --it->second == 0) openHere().erase(it);
}

MDB_env* openShared(const std::filesystem::path& file, unsigned maxDbs) {
  const std::string path = file.string();
  std::error_code ec;
  // Closing a second environment of a file in one process would end the first one's reader
  // slots and locks.
  if (!std::filesystem::exists(path + "-lock", ec) || isOpenHere(file)) return nullptr;
  MDB_env* env = nullptr;
  if (mdb_env_create(&env) != MDB_SUCCESS) return nullptr;
  int rc = mdb_env_set_maxdbs(env, maxDbs);
  if (rc == MDB_SUCCESS) {
    rc = mdb_env_open(env, path.c_str(), MDB_NOSUBDIR | MDB_RDONLY | MDB_NOTLS, 0600);
  }
  if (rc == MDB_SUCCESS) return env;
  mdb_env_close(env);
  return nullptr;
}

namespace {

// One descriptor of each lock file asked, by device and inode, never closed and never destroyed:
// closing any descriptor of a file ends every lock this process holds on it, LMDB's among them,
// and a store held by a static object closes during the process's exit.
struct LockFiles {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, int> descriptors;
};

LockFiles& lockFiles() {
  static auto* files = new LockFiles;
  return *files;
}

// Whether a process other than this one holds LMDB's lock on the lock file of `file`: false
// where there is no lock file, none where it cannot be asked.
std::optional<bool> lockHeldElsewhere(const std::filesystem::path& file) {
  const std::string lockPath = file.string() + "-lock";
  LockFiles& files = lockFiles();
  const std::lock_guard lock(files.mutex);
  struct stat named {};
  if (::stat(lockPath.c_str(), &named) != 0) {
    return errno == ENOENT ? std::optional<bool>(false) : std::nullopt;
  }
  auto kept = files.descriptors.find({named.st_dev, named.st_ino});
  if (kept == files.descriptors.end()) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::optional<bool>(false) : std::nullopt;
    // Kept whatever follows. A lock file put in place since the stat is kept under its own
    // identity; where that one is kept already, this descriptor stays open unused.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return std::nullopt;
    kept = files.descriptors.emplace(std::pair(opened.st_dev, opened.st_ino), fd).first;
  }
  // Each open environment holds a read lock on the lock file's first byte; the locks of this
  // process are never reported.
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 1;
  if (::fcntl(kept->second, F_GETLK, &probe) != 0) return std::nullopt;
  return probe.l_type != F_UNLCK;
}

}  // namespace

bool openElsewhere(const std::filesystem::path& file) {
  return lockHeldElsewhere(file).value_or(true);
}

bool mendOlderMetaPage(const std::filesystem::path& file) {
  const std::string path = file.string();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  std::optional<raw::MendedMeta> mended;
  {
    const raw::MappedFile mapped(path);
    mended = raw::mendedMeta(mapped, path);
  }
  if (!mended) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) lmdb::fail(errno, "Opening", path);
  const std::vector<unsigned char>& copy = mended->page;
  const auto offset = static_cast<off_t>(std::size_t(mended->older) * copy.size());
  const bool written =
      ::pwrite(fd, copy.data(), copy.size(), offset) == ssize_t(copy.size()) && ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written) lmdb::fail(error, "Writing", path);
  return true;
}

MDB_env* openForReading(const std::filesystem::path& file, unsigned maxDbs) {
  const std::string path = file.string();
  // No lock file: nothing is made beside the file, and a full disk is no reason to fail.
  constexpr unsigned kFlags = MDB_NOSUBDIR | MDB_RDONLY | MDB_NOLOCK;
  MDB_env* env = nullptr;
  lmdb::check(mdb_env_create(&env), "Creating the database environment");
  int rc = mdb_env_set_maxdbs(env, maxDbs);
  if (rc == MDB_SUCCESS) rc = mdb_env_open(env, path.c_str(), kFlags, 0600);
  if (rc == MDB_SUCCESS) return env;
  mdb_env_close(env);
  if (rc == MDB_INVALID || rc == MDB_VERSION_MISMATCH) {
    if (MDB_env* through = raw::openThroughNewestMeta(path, maxDbs, kFlags)) return through;
  }
  lmdb::fail(rc, "Opening", path);
}

}  // namespace zelvora::objectdb
