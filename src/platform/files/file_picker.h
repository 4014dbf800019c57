#pragma once

#include <filesystem>
#include <optional>

namespace zelvora {

// Asks the user for a file of the device.
class FilePicker {
 public:
  virtual ~FilePicker() = default;

  // One picture file; none when the picker is closed without a choice.
  virtual std::optional<std::filesystem::path> pickImage() = 0;

  // The picker registered in the service locator, else the dialog one.
  static FilePicker& current();
};

}  // namespace zelvora
