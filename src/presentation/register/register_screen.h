#pragma once

#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zelvora {

class PictureBox;
class RegisterController;
class XButton;
class XTextFieldText;

// The registration wizard: the company, its owner, then the start. Desktop:
// the steps on the left half, a picture on the right; phones: the steps alone.
class RegisterScreen : public QWidget {
  Q_OBJECT

 public:
  explicit RegisterScreen(std::shared_ptr<RegisterController> controller,
                          QWidget* parent = nullptr);

  // A field of either form by its object name ("structureName", "phone"...).
  XTextFieldText* field(const QString& name) const;
  // The continue and cancel controls of the current step.
  XButton* continueButton() const;
  XButton* cancelButton() const;
  PictureBox* logoBox() const { return logoBox_; }
  PictureBox* profileBox() const { return profileBox_; }
  QPushButton* loginLink() const;
  QPushButton* playButton() const;
  QLabel* errorLabel() const { return error_; }
  QLabel* versionLabel() const { return version_; }
  QWidget* picturePanel() const { return picture_; }
  // The content of step i (0 to 2) and its title.
  QWidget* stepContent(int i) const { return steps_.at(static_cast<std::size_t>(i)).content; }
  QLabel* stepTitle(int i) const { return steps_.at(static_cast<std::size_t>(i)).title; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class StepMark;
  class PicturePanel;

  struct Step {
    StepMark* mark = nullptr;
    QLabel* title = nullptr;
    QWidget* content = nullptr;
    XButton* next = nullptr;
    XButton* cancel = nullptr;
  };

  QWidget* buildStructureForm();
  QWidget* buildUserForm();
  QWidget* buildClosing();
  QWidget* buildStep(int index, const QString& title, QWidget* body);
  void showStep(int step);
  void layOut();

  std::shared_ptr<RegisterController> controller_;
  QScrollArea* left_ = nullptr;
  QWidget* picture_ = nullptr;
  std::array<Step, 3> steps_{};
  PictureBox* logoBox_ = nullptr;
  PictureBox* profileBox_ = nullptr;
  QLabel* closingText_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* version_ = nullptr;
};

}  // namespace zelvora
