/*
 * Runs a coroutine that nobody awaits inside a second one, which awaits it and turns whatever it
 * throws into one error log line.
 */
#include "core/detached_task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>
#include <utility>

#include "core/log.h"

namespace zelvora {
namespace {

std::string typeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Both parameters are taken by value so that they live in the coroutine's frame: references would
// dangle once startDetached returns at the first suspension.
QCoro::Task<> runLogged(QCoro::Task<> task, std::string what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    logError(what + " " + typeName(typeid(e)) + ": " + e.what());
  } catch (...) {
    logError(what + " unknown error");
  }
}

}  // namespace

void startDetached(QCoro::Task<> task, std::string what) {
  // The wrapper keeps running after its Task object is dropped here.
  auto detached = runLogged(std::move(task), std::move(what));
}

}  // namespace zelvora
