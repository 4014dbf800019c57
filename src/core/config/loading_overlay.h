#pragma once

#include <string>

namespace zelvora {

// The one overlay that blocks the whole application while a request the user waits for runs.
class LoadingOverlay {
 public:
  virtual ~LoadingOverlay() = default;
  virtual void show(const std::string& text) = 0;
  virtual void dismiss() = 0;
  virtual bool isShowing() const = 0;
};

}  // namespace zelvora
