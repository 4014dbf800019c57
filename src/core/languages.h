#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zelvora {

// The translation table: for each locale name ("fr_FR", "en_US"), the shown
// text of each key. A key is the French wording exactly as the code writes it.
// Both maps hold the same keys in the same order.
class Languages {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  using Keys = std::vector<std::pair<std::string, Entries>>;

  static const Keys& keys();
};

}  // namespace zelvora
