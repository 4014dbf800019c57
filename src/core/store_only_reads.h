#pragma once

namespace zelvora {

// While one lives, a list read takes the store as it is and starts no pull of
// its collection: a page built again from the page stack shows what the store
// holds, as a page that follows the store does. Scopes nest; everything runs
// on the user-interface thread.
class StoreOnlyReads {
 public:
  StoreOnlyReads();
  ~StoreOnlyReads();
  StoreOnlyReads(const StoreOnlyReads&) = delete;
  StoreOnlyReads& operator=(const StoreOnlyReads&) = delete;

  static bool active();
};

}  // namespace zelvora
