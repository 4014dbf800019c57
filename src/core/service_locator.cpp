#include "core/service_locator.h"

namespace zelvora {

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator locator;
  return locator;
}

ServiceLocator::~ServiceLocator() { clear(); }

std::shared_ptr<void> ServiceLocator::buildEntry(std::type_index key, const char* typeName) {
  auto it = entries_.find(key);
  Entry& e = it->second;
  if (e.building) {
    throw std::logic_error(std::string("ServiceLocator: ") + typeName +
                           " needs itself to be built");
  }
  e.building = true;
  std::shared_ptr<void> made;
  try {
    // The builder may use the locator (and so move or add entries), so the
    // entry is looked up again afterwards.
    auto builder = e.builder;
    made = builder();
  } catch (...) {
    if (auto again = entries_.find(key); again != entries_.end()) again->second.building = false;
    throw;
  }
  it = entries_.find(key);
  if (it == entries_.end()) return made;  // removed while building: the caller keeps it alone
  it->second.building = false;
  if (!made)
    throw std::logic_error(std::string("ServiceLocator: the builder of ") + typeName +
                           " made nothing");
  it->second.instance = made;
  if (it->second.lifetime == Lifetime::page && currentPage() != 0) it->second.owner = currentPage();
  return made;
}

bool ServiceLocator::removeKey(std::type_index key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  std::vector<Entry> gone;
  gone.push_back(std::move(it->second));
  entries_.erase(it);
  closeAll(gone);
  return true;
}

void ServiceLocator::releasePage(PageId page) {
  if (page == 0) return;
  std::vector<Entry> gone;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.lifetime == Lifetime::page && it->second.owner == page) {
      gone.push_back(std::move(it->second));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  closeAll(gone);
}

void ServiceLocator::handOver(PageId from, PageId to) {
  if (from == 0 || from == to) return;
  for (auto& [key, e] : entries_) {
    if (e.lifetime == Lifetime::page && e.owner == from) e.owner = to;
  }
}

void ServiceLocator::clear() {
  std::vector<Entry> gone;
  for (auto& [key, e] : entries_) gone.push_back(std::move(e));
  entries_.clear();
  closeAll(gone);
}

void ServiceLocator::closeAll(std::vector<Entry>& gone) {
  // Entries leave the map before their controllers hear of it, so onClose
  // cannot find its own controller again.
  for (Entry& e : gone) {
    if (e.controller != nullptr) e.controller->close();
  }
  gone.clear();
}

}  // namespace zelvora
