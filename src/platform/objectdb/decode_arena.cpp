#include "platform/objectdb/decode_arena.h"

#include <array>

namespace zelvora::objectdb {

namespace {

// Each object is preceded by the address of its block; sizes keep 16-byte alignment.
constexpr std::size_t kArenaSlotHeader = 16;
// A block's count while the arena hands out from it: far above any number of
// objects a block holds, so releases never bring it to zero before retire().
constexpr std::int64_t kArenaBias = std::int64_t(1) << 40;

constexpr std::size_t roundUpArena(std::size_t n) { return (n + 15) & ~std::size_t(15); }

}  // namespace

struct alignas(16) DecodeArena::Block {
  std::atomic<std::int64_t> live;
  bool own;  // holds one large object, sized for it
};

static_assert(sizeof(DecodeArena::Block) == kArenaSlotHeader);

namespace {

// A few emptied blocks kept per thread for the next query, so a list read
// again and again does not go back to the heap for every block.
class ArenaSpareBlocks {
 public:
  ~ArenaSpareBlocks() {
    for (std::size_t i = 0; i < count_; ++i) ::operator delete(blocks_[i]);
    count_ = 0;
    closed_ = true;  // a block released later, at the thread's exit, goes to the heap
  }
  void* take() { return count_ ? blocks_[--count_] : ::operator new(DecodeArena::kBlockSize); }
  void give(void* block) {
    if (!closed_ && count_ < blocks_.size()) {
      blocks_[count_++] = block;
    } else {
      ::operator delete(block);
    }
  }

 private:
  // A page of 50 invoices of five lines takes about twenty.
  std::array<void*, 32> blocks_{};
  std::size_t count_ = 0;
  bool closed_ = false;
};

thread_local ArenaSpareBlocks arenaSpareBlocks;

void freeArenaBlock(DecodeArena::Block* b) {
  const bool own = b->own;
  b->~Block();
  if (own) {
    ::operator delete(b);
  } else {
    arenaSpareBlocks.give(b);
  }
}

}  // namespace

thread_local DecodeArena* DecodeArena::current_ = nullptr;

DecodeArena::~DecodeArena() { retire(); }

void* DecodeArena::allocate(std::size_t bytes) {
  if (bytes > std::size_t(-1) / 2) throw std::bad_alloc();
  const std::size_t need = kArenaSlotHeader + roundUpArena(bytes);
  char* at;
  if (need > kBlockSize / 2) {
    // A block of its own, freed with the object.
    at = static_cast<char*>(::operator new(sizeof(Block) + need));
    auto* own = new (at) Block{1, true};
    at += sizeof(Block);
    *reinterpret_cast<Block**>(at) = own;
    return at + kArenaSlotHeader;
  }
  if (!block_ || used_ + need > kBlockSize) {
    retire();
    block_ = new (arenaSpareBlocks.take()) Block{kArenaBias, false};
    used_ = sizeof(Block);
    objects_ = 0;
  }
  at = reinterpret_cast<char*>(block_) + used_;
  *reinterpret_cast<Block**>(at) = block_;
  used_ += need;
  ++objects_;
  return at + kArenaSlotHeader;
}

void DecodeArena::release(void* p) noexcept {
  Block* b = *reinterpret_cast<Block**>(static_cast<char*>(p) - kArenaSlotHeader);
  if (b->live.fetch_sub(1, std::memory_order_acq_rel) == 1) freeArenaBlock(b);
}

void DecodeArena::retire() noexcept {
  if (!block_) return;
  const std::int64_t unused = kArenaBias - objects_;
  if (block_->live.fetch_sub(unused, std::memory_order_acq_rel) == unused) freeArenaBlock(block_);
  block_ = nullptr;
}

}  // namespace zelvora::objectdb
