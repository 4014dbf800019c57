#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace zelvora {

class LoginController;
class XButton;
class XTextFieldText;

// The sign-in page: the brand panel and the sign-in form (phone: a banner
// above the form; desktop: the form on the left half, the brand panel on the
// right).
class LoginScreen : public QWidget {
  Q_OBJECT

 public:
  explicit LoginScreen(std::shared_ptr<LoginController> controller, QWidget* parent = nullptr);

  QWidget* form() const { return form_; }
  // Found by their object names: only tests reach for them.
  XTextFieldText* phoneOrEmailField() const;
  XTextFieldText* passwordField() const;
  XButton* connexionButton() const;
  QPushButton* forgottenPasswordButton() const;
  QPushButton* createStructureButton() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class BrandPanel;
  class FormBox;

  QWidget* buildForm();
  void layOut();

  std::shared_ptr<LoginController> controller_;
  BrandPanel* brand_ = nullptr;
  QWidget* formBox_ = nullptr;
  QWidget* form_ = nullptr;
};

}  // namespace zelvora
