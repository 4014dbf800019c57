/*
 * Hands out module interfaces by name, from code linked into the program or from a shared library,
 * and remembers each one in a process-wide table. The first successful request for a name fills
 * the table; later ones are answered from it without looking at the linked entry again. One mutex
 * guards the table.
 */
#include "core/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <mutex>

#include "core/log.h"

namespace zelvora {
namespace {

struct LoadedModules {
  std::mutex mutex;
  std::map<std::string, const void*> interfaces;
  std::vector<std::string> order;
};

LoadedModules& loadedModuleTable() {
  static LoadedModules table;
  return table;
}

// The directory of the running program (the modules lie beside it).
QString moduleDirectory() {
  // Qt knows the application's directory only once the application object exists; before that, the
  // link to the running executable is resolved.
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

}  // namespace

const void* loadModule(const char* name, ModuleEntry linked) {
  LoadedModules& table = loadedModuleTable();
  // Held through the load, so two threads cannot load one module twice. The mutex is not
  // recursive: a module's entry must not call back into this table.
  std::lock_guard lock(table.mutex);
  if (auto found = table.interfaces.find(name); found != table.interfaces.end()) {
    return found->second;
  }
  const void* api = nullptr;
  if (linked) {
    api = linked();
  } else {
    const QString file =
        QDir(moduleDirectory()).filePath(QStringLiteral("libzelvora_%1.so").arg(QLatin1String(name)));
    // Never unloaded; every symbol resolved now, so a missing one fails here and not later.
    auto* library = new QLibrary(file);
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const std::string entry = std::string("zelvora_module_") + name;
    if (auto function = reinterpret_cast<ModuleEntry>(library->resolve(entry.c_str()))) {
      api = function();
    } else {
      const std::string reason = library->errorString().toStdString();
      // Nothing is recorded on failure, so a later call tries again.
      delete library;
      logError(std::string("module ") + name + " not loaded: " + reason);
      throw ModuleUnavailable(std::string("The module ") + name + " could not be loaded: " + reason);
    }
  }
  table.interfaces.emplace(name, api);
  table.order.emplace_back(name);
  return api;
}

std::vector<std::string> loadedModules() {
  LoadedModules& table = loadedModuleTable();
  std::lock_guard lock(table.mutex);
  return table.order;
}

}  // namespace zelvora
