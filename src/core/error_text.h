#pragma once

#include <exception>
#include <string>

namespace zelvora {

// "<type>: <text>" of an exception, the type name demangled; the form of the
// error log lines of background work.
std::string errorText(const std::exception& error);
// The same for any thrown value ("unknown error" when it is no std::exception).
std::string errorText(const std::exception_ptr& error);

}  // namespace zelvora
