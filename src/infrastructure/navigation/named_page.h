#pragma once

#include <string>
#include <vector>

namespace zelvora {

// One named page: its path, its title (translated when the page table is
// built), the names of its binding and screen classes, and its child pages,
// reached under the parent's path followed by the child's.
struct NamedPage {
  std::string path;
  std::string title;
  std::string binding;
  std::string screen;
  std::vector<NamedPage> children;
};

}  // namespace zelvora
