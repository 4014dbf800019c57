#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace zelvora::objectdb {

// Memory for the embedded objects and lists of the records one query builds:
// taken in turn from blocks of 16 KiB (an object over half a block gets a
// block of its own) instead of one heap allocation each. Every object keeps
// its own shared pointer and destructor; a block is freed once the arena has
// moved past it and every object taken from it is released, whichever thread
// releases last (the releasing thread keeps up to 32 emptied blocks for
// its next arena). Used by one thread while it decodes.
class DecodeArena {
 public:
  struct Block;

  DecodeArena() = default;
  ~DecodeArena();
  DecodeArena(const DecodeArena&) = delete;
  DecodeArena& operator=(const DecodeArena&) = delete;

  // `bytes` aligned for any scalar type.
  void* allocate(std::size_t bytes);
  // Gives back memory that allocate returned (from any thread).
  static void release(void* p) noexcept;

  // The arena the calling thread decodes into, or nullptr.
  static DecodeArena* current() noexcept { return current_; }

  // Makes `arena` the calling thread's current one for its lifetime (nullptr:
  // none, records allocate each object on the heap).
  class Scope {
   public:
    explicit Scope(DecodeArena* arena) noexcept : previous_(current_) { current_ = arena; }
    ~Scope() { current_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    DecodeArena* previous_;
  };

  static constexpr std::size_t kBlockSize = 16 * 1024;

 private:
  void retire() noexcept;

  static thread_local DecodeArena* current_;
  Block* block_ = nullptr;
  std::size_t used_ = 0;      // bytes of block_ handed out, header included
  std::int64_t objects_ = 0;  // objects taken from block_
};

// A standard allocator over an arena, for std::allocate_shared.
template <class T>
struct DecodeArenaAllocator {
  using value_type = T;

  explicit DecodeArenaAllocator(DecodeArena& a) noexcept : arena(&a) {}
  template <class U>
  DecodeArenaAllocator(const DecodeArenaAllocator<U>& other) noexcept  // NOLINT
      : arena(other.arena) {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(arena->allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { DecodeArena::release(p); }

  template <class U>
  bool operator==(const DecodeArenaAllocator<U>& other) const noexcept {
    return arena == other.arena;
  }

  DecodeArena* arena;
};

// A new default-initialised T for a record being decoded: from the current
// arena when there is one, else on the heap.
template <class T>
std::shared_ptr<T> makeDecoded() {
  if (DecodeArena* a = DecodeArena::current()) {
    return std::allocate_shared_for_overwrite<T>(DecodeArenaAllocator<T>(*a));
  }
  return std::make_shared_for_overwrite<T>();
}

// The same, constructed from args.
template <class T, class... Args>
std::shared_ptr<T> makeDecodedFrom(Args&&... args) {
  if (DecodeArena* a = DecodeArena::current()) {
    return std::allocate_shared<T>(DecodeArenaAllocator<T>(*a), std::forward<Args>(args)...);
  }
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace zelvora::objectdb
