/*
 * Formats an exception as its dynamic type and message; the pointer overload rethrows to get at
 * the object.
 */
#include "core/error_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace zelvora {

std::string errorText(const std::exception& error) {
  const std::type_info& type = typeid(error);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  const std::string typeName = status == 0 && name ? std::string(name.get()) : type.name();
  return typeName + ": " + error.what();
}

std::string errorText(const std::exception_ptr& error) {
  try {
    // Rethrowing a null pointer is undefined, so it skips to the text used for values outside
    // std::exception.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return errorText(e);
  } catch (...) {
  }
  return "unknown error";
}

}  // namespace zelvora
