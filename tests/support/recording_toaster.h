#pragma once

#include <string>
#include <vector>

#include "core/config/error_toaster.h"

namespace zelvora::test {

// An error toaster that keeps every message.
class RecordingToaster final : public ErrorToaster {
 public:
  void errorToast(const std::string& message) override { messages.push_back(message); }

  std::vector<std::string> messages;
};

}  // namespace zelvora::test
