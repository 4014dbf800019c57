#include "platform/files/dialog_file_picker.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace zelvora {

std::optional<std::filesystem::path> DialogFilePicker::pickImage() {
  const QString file = QFileDialog::getOpenFileName(
      nullptr, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
      QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.PNG *.JPG *.JPEG *.GIF *.WEBP)"));
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace zelvora
