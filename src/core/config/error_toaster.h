#pragma once

#include <string>

namespace zelvora {

// Where the main HTTP client's failures are shown to the user (the red error toast).
class ErrorToaster {
 public:
  virtual ~ErrorToaster() = default;
  virtual void errorToast(const std::string& message) = 0;
};

}  // namespace zelvora
