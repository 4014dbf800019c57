#pragma once

#include <deque>
#include <filesystem>
#include <optional>

#include "platform/files/file_picker.h"

namespace zelvora {

// Shows nothing: answers each pick with the next queued answer (none when the
// queue is empty, as a closed picker) and counts the picks (tests).
class RecordingFilePicker final : public FilePicker {
 public:
  std::optional<std::filesystem::path> pickImage() override {
    ++picks;
    if (answers.empty()) return std::nullopt;
    std::optional<std::filesystem::path> next = answers.front();
    answers.pop_front();
    return next;
  }

  std::deque<std::optional<std::filesystem::path>> answers;
  int picks = 0;
};

}  // namespace zelvora
