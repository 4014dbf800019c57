#pragma once

#include <filesystem>
#include <optional>
#include <vector>

class QWidget;

namespace zelvora {

// Lets the user choose picture files.
class ImagePicker {
 public:
  using Files = std::vector<std::filesystem::path>;

  virtual ~ImagePicker() = default;

  // The chosen file; nullopt when the user cancelled.
  virtual std::optional<std::filesystem::path> pickImage(QWidget* parent) = 0;
  // Several files at once, in the order chosen; nullopt when the user
  // cancelled. By default one pick of one file.
  virtual std::optional<Files> pickImages(QWidget* parent);

  // The picker registered in the service locator, else the file dialog.
  static ImagePicker& current();
};

// The system's file dialog, filtered on pictures.
class DialogImagePicker final : public ImagePicker {
 public:
  std::optional<std::filesystem::path> pickImage(QWidget* parent) override;
  std::optional<Files> pickImages(QWidget* parent) override;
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

  // Several files: the next of `manyAnswers` while there is one, else one
  // file of `answers`.
  std::optional<Files> pickImages(QWidget* parent) override {
    if (manyAnswers.empty()) return ImagePicker::pickImages(parent);
    ++asked;
    std::optional<Files> next = manyAnswers.front();
    manyAnswers.erase(manyAnswers.begin());
    return next;
  }

  std::vector<std::optional<std::filesystem::path>> answers;
  std::vector<std::optional<Files>> manyAnswers;
  int asked = 0;
};

}  // namespace zelvora
