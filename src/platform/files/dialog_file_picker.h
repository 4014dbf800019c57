#pragma once

#include "platform/files/file_picker.h"

namespace zelvora {

// The system's open-file dialog, limited to the picture types the upload takes.
class DialogFilePicker final : public FilePicker {
 public:
  std::optional<std::filesystem::path> pickImage() override;
};

}  // namespace zelvora
