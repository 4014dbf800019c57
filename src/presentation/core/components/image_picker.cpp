/*
 * Chooses which picker answers and implements the one that opens file dialogs. Callers go through
 * ImagePicker::current(), and a cancelled dialog, which Qt reports as an empty result, becomes
 * nullopt, so a list that is returned holds at least one file.
 */
#include "presentation/core/components/image_picker.h"

#include <QFileDialog>

#include "core/service_locator.h"
#include "core/translation_store.h"
#include "platform/files/dialog_file_picker.h"

namespace zelvora {

ImagePicker& ImagePicker::current() {
  // Looked up at each call, so a picker registered later takes over from the dialog. The caller
  // gets a reference and must not delete it.
  if (auto registered = ServiceLocator::instance().find<ImagePicker>()) return *registered;
  static DialogImagePicker dialog;
  return dialog;
}

// Goes through the virtual pickImage, so a picker that defines only that one still answers here,
// with a list of one.
std::optional<ImagePicker::Files> ImagePicker::pickImages(QWidget* parent) {
  std::optional<std::filesystem::path> one = pickImage(parent);
  if (!one) return std::nullopt;
  return Files{*one};
}

std::optional<ImagePicker::Files> DialogImagePicker::pickImages(QWidget* parent) {
  const QStringList files = QFileDialog::getOpenFileNames(
      parent, QString::fromStdString(tr("Choisir une image")),
      dialogStartFolder(QStandardPaths::PicturesLocation),
      QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
  if (files.isEmpty()) return std::nullopt;
  Files chosen;
  for (const QString& file : files) chosen.emplace_back(file.toStdString());
  return chosen;
}

std::optional<std::filesystem::path> DialogImagePicker::pickImage(QWidget* parent) {
  const QString file = QFileDialog::getOpenFileName(
      parent, QString::fromStdString(tr("Choisir une image")),
      dialogStartFolder(QStandardPaths::PicturesLocation),
      QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace zelvora
