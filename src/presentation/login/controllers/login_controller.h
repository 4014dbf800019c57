#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>

#include "core/page_controller.h"
#include "domain/models/user_account.h"
#include "infrastructure/dal/services/login_services.h"
#include "presentation/core/text_editing_controller.h"
#include "presentation/core/x_text_field_text.h"

namespace zelvora {

// The sign-in form's state: the typed texts, their rules and the sign-in.
class LoginController : public PageController {
  Q_OBJECT

 public:
  // Without services they are made at their first use: the sign-in page may show before the
  // local database is open (no input reaches it meanwhile).
  explicit LoginController(std::shared_ptr<LoginServices> loginServices = nullptr);

  // The identifier's rules: required, at least 4 characters, digits or an
  // e-mail address; the message of the first that fails.
  static std::optional<QString> checkPhoneOrEmail(const QString& text);
  // The password's rules: required, at least 8 characters, one special character.
  static std::optional<QString> checkPassword(const QString& text);

  // Validates the fields under `form`; when they pass, signs in with the
  // texts as typed. A failed request ends it with its error (after the main
  // client's toast).
  QCoro::Task<> login(QWidget* form);

  // What a sign-in answers: an error toast, or the signed-in state loaded and
  // the first page opened.
  void onLoginResult(const std::string& message, int status,
                     const std::optional<UserAccount>& account);

  TextEditingController phoneOrEmailController;
  TextEditingController passwordController;
  const TextFieldValidator phoneOrEmailValidator;
  const TextFieldValidator passwordValidator;
  std::shared_ptr<LoginServices> services();

  // Loads the signed-in state of `account`, synchronises the structures and
  // accounts, registers the permanent controllers and opens the first page.
  static QCoro::Task<> openSession(std::shared_ptr<LoginServices> services, UserAccount account);

 private:
  std::shared_ptr<LoginServices> loginServices_;
};

}  // namespace zelvora
