/*
 * Asks for a picture through Qt's file dialog, opened in the folder dialogStartFolder() finds, and
 * turns an empty answer into no path.
 */
#include "platform/files/dialog_file_picker.h"

#include <QDir>
#include <QFileDialog>

namespace zelvora {

QString dialogStartFolder(QStandardPaths::StandardLocation kind) {
  const QString folder = QStandardPaths::writableLocation(kind);
  // Qt can name a folder that does not exist on the disk, so both are checked.
  if (!folder.isEmpty() && QDir(folder).exists()) return folder;
  return QDir::homePath();
}

std::optional<std::filesystem::path> DialogFilePicker::pickImage() {
  const QString file = QFileDialog::getOpenFileName(
      nullptr, QString(), dialogStartFolder(QStandardPaths::PicturesLocation),
      QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.PNG *.JPG *.JPEG *.GIF *.WEBP)"));
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace zelvora
