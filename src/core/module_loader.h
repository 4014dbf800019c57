#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace zelvora {

// The heavy half of a feature (documents, charts, camera...) lives in a module, a shared library
// "libzelvora_<name>.so" beside the executable, loaded the first time a page needs it, so the
// first frame maps none of its libraries. A module exports one C function,
// zelvora_module_<name>, that returns its interface; a program that links the module's code
// directly (the tests) uses that instead.
using ModuleEntry = const void* (*)();

// The module could not be loaded (missing file, unresolved symbol).
class ModuleUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The interface of module `name`: `linked()` when the module is linked in (non-null), else
// the module's library, loaded once. Throws ModuleUnavailable.
const void* loadModule(const char* name, ModuleEntry linked);

template <class Api>
const Api& moduleInterface(const char* name, ModuleEntry linked) {
  return *static_cast<const Api*>(loadModule(name, linked));
}

// The modules loaded or found linked so far, in that order.
std::vector<std::string> loadedModules();

}  // namespace zelvora

// Defines the entry of module `name`, returning the address of a static `Impl` as an `Api`.
#define ZELVORA_MODULE_ENTRY(name, Api, Impl)                                           \
  extern "C" __attribute__((visibility("default"))) const void* zelvora_module_##name() { \
    static const Impl instance;                                                         \
    return static_cast<const Api*>(&instance);                                          \
  }

// Declares the entry of module `name` where it is used: null unless the module is linked in.
#define ZELVORA_MODULE_DECLARE(name) \
  extern "C" __attribute__((weak)) const void* zelvora_module_##name();
