#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/page_controller.h"

namespace zelvora {

// How long an entry stays: until removed on purpose, or until the page on
// which it was registered or built leaves the page stack.
enum class Lifetime { permanent, page };

// get<T>() of a type that has no entry.
class ServiceNotFound : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The process-wide registry of shared instances, one per type. Registration
// keeps what is there (put-if-absent). A page controller is started when it
// is registered or built and closed when its entry goes. Everything runs on
// the user-interface thread.
class ServiceLocator {
 public:
  using PageId = std::uint64_t;  // 0: no page

  static ServiceLocator& instance();

  ServiceLocator() = default;
  ~ServiceLocator();
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  // Registers `value` under T unless T has an entry; returns the instance
  // that is registered afterwards (the existing one, or `value`). A page
  // entry belongs to the current page.
  template <class T>
  std::shared_ptr<T> put(std::shared_ptr<T> value, Lifetime lifetime = Lifetime::permanent);

  // Registers a builder under T unless T has an entry; the instance is built
  // at the first find<T>(). A page entry belongs to the current page at
  // registration, and to the current page at building when there is one.
  template <class T>
  void lazyPut(std::function<std::shared_ptr<T>()> builder, Lifetime lifetime = Lifetime::page);

  // The instance registered under T, built now when only its builder is
  // registered; nullptr when T has no entry.
  template <class T>
  std::shared_ptr<T> find();

  // Like find<T>(), but throws ServiceNotFound when T has no entry.
  template <class T>
  T& get();

  template <class T>
  bool isRegistered() const {
    return entries_.contains(std::type_index(typeid(T)));
  }
  // Registered and built.
  template <class T>
  bool isBuilt() const;

  // Removes T's entry, permanent or not; false when there was none.
  template <class T>
  bool remove() {
    return removeKey(std::type_index(typeid(T)));
  }

  // Removes every page entry that belongs to `page`.
  void releasePage(PageId page);
  // Gives every page entry that belongs to `from` to `to` (a page let go
  // while pages opened after it may still use what it built).
  void handOver(PageId from, PageId to);
  // Removes every entry (tests, logout of a test run).
  void clear();
  std::size_t size() const { return entries_.size(); }

  // The page whose binding or screen is being built; 0 outside any.
  PageId currentPage() const { return scopes_.empty() ? 0 : scopes_.back(); }

  // Notes the page controllers (page entries) find() gives out while it
  // lives: those a screen being built uses. One at a time.
  class UseNote {
   public:
    explicit UseNote(ServiceLocator& locator) : locator_(locator) { locator_.note_ = &found_; }
    ~UseNote() { locator_.note_ = nullptr; }
    UseNote(const UseNote&) = delete;
    UseNote& operator=(const UseNote&) = delete;
    const std::vector<PageController*>& controllers() const { return found_; }

   private:
    ServiceLocator& locator_;
    std::vector<PageController*> found_;
  };

  // Makes `page` the current page for its lifetime (nests).
  class PageScope {
   public:
    PageScope(ServiceLocator& locator, PageId page) : locator_(locator) {
      locator_.scopes_.push_back(page);
    }
    ~PageScope() { locator_.scopes_.pop_back(); }
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

   private:
    ServiceLocator& locator_;
  };

 private:
  struct Entry {
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>()> builder;
    Lifetime lifetime = Lifetime::permanent;
    PageId owner = 0;
    PageController* controller = nullptr;
    bool building = false;
  };

  template <class T>
  static PageController* controllerOf(T* p) {
    if constexpr (std::is_base_of_v<PageController, T>) {
      return p;
    } else {
      return nullptr;
    }
  }

  std::shared_ptr<void> buildEntry(std::type_index key, const char* typeName);
  bool removeKey(std::type_index key);
  static void closeAll(std::vector<Entry>& gone);

  void noteUse(const Entry& e) {
    if (note_ != nullptr && e.controller != nullptr && e.lifetime == Lifetime::page) {
      note_->push_back(e.controller);
    }
  }

  std::map<std::type_index, Entry> entries_;
  std::vector<PageId> scopes_;
  std::vector<PageController*>* note_ = nullptr;
};

template <class T>
std::shared_ptr<T> ServiceLocator::put(std::shared_ptr<T> value, Lifetime lifetime) {
  const std::type_index key(typeid(T));
  if (entries_.contains(key)) return find<T>();
  if (!value)
    throw std::invalid_argument(std::string("ServiceLocator::put of null ") + typeid(T).name());
  Entry e;
  e.instance = value;
  e.lifetime = lifetime;
  e.owner = lifetime == Lifetime::page ? currentPage() : 0;
  e.controller = controllerOf(value.get());
  PageController* controller = e.controller;
  entries_.emplace(key, std::move(e));
  if (controller != nullptr) controller->start();
  return value;
}

template <class T>
void ServiceLocator::lazyPut(std::function<std::shared_ptr<T>()> builder, Lifetime lifetime) {
  const std::type_index key(typeid(T));
  if (entries_.contains(key)) return;
  if (!builder)
    throw std::invalid_argument(std::string("ServiceLocator::lazyPut without builder ") +
                                typeid(T).name());
  Entry e;
  e.builder = [builder = std::move(builder)]() -> std::shared_ptr<void> {
    std::shared_ptr<T> made = builder();
    return made;
  };
  e.lifetime = lifetime;
  e.owner = lifetime == Lifetime::page ? currentPage() : 0;
  entries_.emplace(key, std::move(e));
}

template <class T>
std::shared_ptr<T> ServiceLocator::find() {
  const std::type_index key(typeid(T));
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  if (it->second.instance) {
    noteUse(it->second);
    return std::static_pointer_cast<T>(it->second.instance);
  }
  std::shared_ptr<T> made = std::static_pointer_cast<T>(buildEntry(key, typeid(T).name()));
  if (!made) return nullptr;
  it = entries_.find(key);
  if (it == entries_.end() || it->second.instance != made) return made;
  it->second.controller = controllerOf(made.get());
  if (it->second.controller != nullptr) it->second.controller->start();
  noteUse(it->second);
  return made;
}

template <class T>
T& ServiceLocator::get() {
  std::shared_ptr<T> p = find<T>();
  if (!p) throw ServiceNotFound(std::string("no instance registered for ") + typeid(T).name());
  return *p;
}

template <class T>
bool ServiceLocator::isBuilt() const {
  const auto it = entries_.find(std::type_index(typeid(T)));
  return it != entries_.end() && it->second.instance != nullptr;
}

}  // namespace zelvora
