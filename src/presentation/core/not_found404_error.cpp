/*
 * Fills the shared error page with the 404 texts and sends its button to goHome, which replaces
 * the whole page stack with the initial route.
 */
#include "presentation/core/not_found404_error.h"

#include "infrastructure/navigation/routes.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"

namespace zelvora {
// The callback captures this before router_ is initialised, so the base class must not call it
// while constructing.
NotFound404Error::NotFound404Error(Router* router, QWidget* parent)
    : ErrorPage({.picture = QStringLiteral("assets/images/404_error.svg"),
                 .heading = QStringLiteral("Dead End"),
                 .message = QStringLiteral("Oops! The page you are looking for\nis not found"),
                 .messageInk = QColor(255, 255, 255, 138),
                 .messageAlignment = Qt::AlignLeft,
                 .buttonText = QStringLiteral("Home"),
                 .buttonName = QStringLiteral("home")},
                [this] { goHome(); }, parent),
      router_(router) {
  setObjectName(QStringLiteral("NotFound404Error"));
}

void NotFound404Error::goHome() {
  // router_ is null when none was given or the router has since been destroyed; the navigator's
  // router then takes over.
  Router* router = router_ ? router_.data() : Navigator::instance().router();
  if (!router) return;
  // Later: this page closes with the stack.
  router->offAll(Routes::initialRoute());
}

}  // namespace zelvora
