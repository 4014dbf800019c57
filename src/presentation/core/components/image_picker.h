#pragma once

#include <filesystem>
#include <optional>
#include <vector>

class QWidget;

namespace zelvora {

// Lets the user choose one picture file.
class ImagePicker {
 public:
  virtual ~ImagePicker() = default;

  // The chosen file; nullopt when the user cancelled.
  virtual std::optional<std::filesystem::path> pickImage(QWidget* parent) = 0;

  // The picker registered in the service locator, else the file dialog.
  static ImagePicker& current();
};

// The system's file dialog, filtered on pictures.
class DialogImagePicker final : public ImagePicker {
 public:
  std::optional<std::filesystem::path> pickImage(QWidget* parent) override;
};

// Answers with the files it is given, in order, then with a cancel (tests).
class ScriptedImagePicker final : public ImagePicker {
 public:
  std::optional<std::filesystem::path> pickImage(QWidget*) override {
    ++asked;
    if (answers.empty()) return std::nullopt;
    std::optional<std::filesystem::path> next = answers.front();
    answers.erase(answers.begin());
    return next;
  }

  std::vector<std::optional<std::filesystem::path>> answers;
  int asked = 0;
};

}  // namespace zelvora
