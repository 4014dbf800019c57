/*
 * Checks the typed identifier and password, sends them to the sign-in service and, on success,
 * opens the session. login() gives the service a callback, and the answer goes through
 * onLoginResult(), which shows an error toast or starts openSession() detached. The callback owns
 * the services but holds only a weak pointer to the controller, so a successful answer still opens
 * the session after the controller is destroyed.
 */
#include "presentation/login/controllers/login_controller.h"

#include <QPointer>

#include <utility>

#include "core/detached_task.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_records.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/main/session_opener.h"

namespace zelvora {

LoginController::LoginController(std::shared_ptr<LoginServices> services)
    : phoneOrEmailValidator(&LoginController::checkPhoneOrEmail),
      passwordValidator(&LoginController::checkPassword),
      loginServices_(std::move(services)) {}

std::shared_ptr<LoginServices> LoginController::services() {
  // Kept once made, so later calls share the same object.
  if (!loginServices_) loginServices_ = std::make_shared<LoginServices>();
  return loginServices_;
}

std::optional<QString> LoginController::checkPhoneOrEmail(const QString& text) {
  return contact_rules::phoneOrEmail(text);
}

std::optional<QString> LoginController::checkPassword(const QString& text) {
  return contact_rules::password(text);
}

QCoro::Task<> LoginController::login(QWidget* form) {
  // Without a form the same two rules run on the raw texts; an empty optional from both means they
  // pass.
  const bool valid = form != nullptr ? XTextFieldText::validateAll(form)
                                      : !checkPhoneOrEmail(phoneOrEmailController.text()) &&
                                            !checkPassword(passwordController.text());
  if (!valid) co_return;
  const std::shared_ptr<LoginServices> services = this->services();
  QPointer<LoginController> self(this);
  // Named, not temporaries of the co_await expression (GCC 12 destroys those twice).
  std::string identifier = phoneOrEmailController.text().toStdString();
  std::string password = passwordController.text().toStdString();
  // With the controller gone, only a 200 with an account has an effect: a failure then shows no
  // toast.
  LoginResult result = [self, services](const std::string& message, int status,
                                        const std::optional<UserAccount>& account) {
    if (self) {
      self->onLoginResult(message, status, account);
    } else if (status == 200 && account) {
      startDetached(openSession(services, *account), "login");
    }
  };
  co_await services->loginUser(std::move(identifier), std::move(password), std::move(result));
}

void LoginController::onLoginResult(const std::string& message, int status,
                                    const std::optional<UserAccount>& account) {
  // A 200 without an account is a failure too, so *account is valid below this block.
  if (status != 200 || !account) {
    CustomToast::errorToast(message.empty() ? std::nullopt
                                            : std::optional(QString::fromStdString(message)));
    return;
  }
  // The typed password is not kept once the sign-in has succeeded.
  passwordController.clear();
  // The account is passed by value because the detached task may outlast the caller's reference.
  startDetached(openSession(services(), *account), "login");
}

QCoro::Task<> LoginController::openSession(std::shared_ptr<LoginServices> services,
                                           UserAccount account) {
  return openSignedInSession(std::move(services), std::move(account));
}

}  // namespace zelvora
