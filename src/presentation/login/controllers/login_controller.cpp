#include "presentation/login/controllers/login_controller.h"

#include <QPointer>
#include <QRegularExpression>

#include <utility>

#include "core/detached_task.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_records.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/main/permanent_controllers.h"

namespace zelvora {
namespace {

// \d and \w stay ASCII: QRegularExpression leaves Unicode properties off.
const QRegularExpression& identifierPattern() {
  static const QRegularExpression re(QStringLiteral(R"(^(?:\d{5,}|\w+@\w+\.\w{2,3})$)"));
  return re;
}

const QRegularExpression& specialCharacterPattern() {
  static const QRegularExpression re(QStringLiteral(R"((?=.*?[#?!@$%^&*-]))"));
  return re;
}

// Hides the loading overlay however the session's opening ends.
struct OverlayGuard {
  ~OverlayGuard() { AppLoadingOverlay::instance()->dismiss(); }
};

}  // namespace

LoginController::LoginController(std::shared_ptr<LoginServices> services)
    : phoneOrEmailValidator(&LoginController::checkPhoneOrEmail),
      passwordValidator(&LoginController::checkPassword),
      loginServices(std::move(services)) {}

std::optional<QString> LoginController::checkPhoneOrEmail(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("email or phone number is required");
  if (text.size() < 4) return QStringLiteral("email or phone number must be at least 4 digits long");
  if (!identifierPattern().match(text).hasMatch())
    return QStringLiteral("invalid email or phone number");
  return std::nullopt;
}

std::optional<QString> LoginController::checkPassword(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("password is required");
  if (text.size() < 8) return QStringLiteral("password must be at least 8 digits long");
  if (!specialCharacterPattern().match(text).hasMatch())
    return QStringLiteral("passwords must have at least one special character");
  return std::nullopt;
}

QCoro::Task<> LoginController::login(QWidget* form) {
  const bool valid = form != nullptr ? XTextFieldText::validateAll(form)
                                      : !checkPhoneOrEmail(phoneOrEmailController.text()) &&
                                            !checkPassword(passwordController.text());
  if (!valid) co_return;
  const std::shared_ptr<LoginServices> services = loginServices;
  QPointer<LoginController> self(this);
  // Named, not temporaries of the co_await expression (GCC 12 destroys those twice).
  std::string identifier = phoneOrEmailController.text().toStdString();
  std::string password = passwordController.text().toStdString();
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
  if (status != 200 || !account) {
    CustomToast::errorToast(message.empty() ? std::nullopt
                                            : std::optional(QString::fromStdString(message)));
    return;
  }
  // The typed password is not kept once the sign-in has succeeded.
  passwordController.clear();
  startDetached(openSession(loginServices, *account), "login");
}

QCoro::Task<> LoginController::openSession(std::shared_ptr<LoginServices> services,
                                           UserAccount account) {
  AppLoadingOverlay::instance()->show(zelvora::tr("Traitement en cours..."));
  const OverlayGuard overlay;
  co_await updateUsersInfo(account);
  SyncProgress ignored = [](double) {};
  co_await services->syncMinData(std::move(ignored));
  Structure structure = co_await services->getLocalStructure();
  co_await updateStructureInfo(std::move(structure));
  registerPermanentControllers();

  const std::size_t structures = account.structureListIds ? account.structureListIds->size() : 0;
  if (Router* router = Navigator::instance().router()) {
    // The home page alone: the login page and its typed texts are gone.
    router->offAll(Routes::HOME());
    if (structures >= 2) router->push("/reglages/mes-structures");
  }
}

}  // namespace zelvora
