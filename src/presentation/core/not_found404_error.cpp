#include "presentation/core/not_found404_error.h"

#include <QPainter>

#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/navigator.h"
#include "presentation/core/page_text.h"
#include "presentation/core/router.h"

namespace zelvora {
NotFound404Error::NotFound404Error(Router* router, QWidget* parent)
    : QWidget(parent), router_(router) {
  setObjectName(QStringLiteral("NotFound404Error"));
  heading_ = pageText(QStringLiteral("Dead End"), 25, Qt::black, this);
  heading_->setObjectName(QStringLiteral("heading"));
  message_ = pageText(QStringLiteral("Oops! The page you are looking for\nis not found"), 16,
                      QColor(255, 255, 255, 138), this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setAlignment(Qt::AlignLeft);
  home_ = new ReusablePrimaryButton(
      QStringLiteral("Home"), [this] { goHome(); }, this);
  home_->setObjectName(QStringLiteral("home"));
}

void NotFound404Error::goHome() {
  Router* router = router_ ? router_.data() : Navigator::instance().router();
  if (!router) return;
  // Later: this page closes with the stack.
  router->offAll(Routes::initialRoute());
}

void NotFound404Error::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = height();
  heading_->adjustSize();
  heading_->move(30, h - 230 - heading_->height());
  message_->adjustSize();
  message_->move(30, h - 170 - message_->height());
  home_->setGeometry(30, h - 100 - 40, std::max(0, width() - 30 - 250), 40);
}

void NotFound404Error::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, AppIcons::cover(QStringLiteral("assets/images/404_error.svg"), size()));
}

}  // namespace zelvora
