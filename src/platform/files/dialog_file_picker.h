#pragma once

#include <QStandardPaths>
#include <QString>

#include "platform/files/file_picker.h"

namespace zelvora {

// Where a file dialog opens: the user's folder of that kind (pictures,
// documents) when it exists, else the home folder; never the working directory.
QString dialogStartFolder(QStandardPaths::StandardLocation kind);

// The system's open-file dialog, limited to the picture types the upload takes.
class DialogFilePicker final : public FilePicker {
 public:
  std::optional<std::filesystem::path> pickImage() override;
};

}  // namespace zelvora
