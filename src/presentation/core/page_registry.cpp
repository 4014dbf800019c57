/*
 * Keeps two maps from class names to factories, filled by the setters and read when pages are
 * opened. Setting a name again replaces its factory.
 */
#include "presentation/core/page_registry.h"

#include <set>

#include "infrastructure/navigation/nav.h"

namespace zelvora {

PageRegistry& PageRegistry::instance() {
  static PageRegistry registry;
  return registry;
}

void PageRegistry::setBinding(std::string name, BindingFactory binding) {
  bindings_.insert_or_assign(std::move(name), std::move(binding));
}

void PageRegistry::setScreen(std::string name, ScreenFactory screen) {
  screens_.insert_or_assign(std::move(name), std::move(screen));
}

const BindingFactory* PageRegistry::binding(std::string_view name) const {
  const auto it = bindings_.find(name);
  // A name set with an empty function counts as not set, so a returned pointer can be called. It
  // points into the map: setting the same name again changes the function behind it.
  return it == bindings_.end() || !it->second ? nullptr : &it->second;
}

const ScreenFactory* PageRegistry::screen(std::string_view name) const {
  const auto it = screens_.find(name);
  return it == screens_.end() || !it->second ? nullptr : &it->second;
}

std::vector<std::string> PageRegistry::unknownNames() const {
  std::set<std::string, std::less<>> bindingNames;
  std::set<std::string, std::less<>> screenNames;
  for (const NamedPage& top : Nav::routes()) {
    bindingNames.insert(top.binding);
    screenNames.insert(top.screen);
    // Only the screens of children are collected, since a child takes its parent's binding.
    for (const NamedPage& c : top.children) screenNames.insert(c.screen);
  }
  std::vector<std::string> out;
  for (const auto& [name, _] : bindings_) {
    if (!bindingNames.contains(name)) out.push_back(name);
  }
  for (const auto& [name, _] : screens_) {
    if (!screenNames.contains(name)) out.push_back(name);
  }
  return out;
}

}  // namespace zelvora
