#include "presentation/core/something_went_wrong.h"

#include <QPainter>

#include "presentation/core/app_icons.h"
#include "presentation/core/navigator.h"
#include "presentation/core/page_text.h"

namespace zelvora {
SomethingWentWrong::SomethingWentWrong(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SomethingWentWrong"));
  heading_ = pageText(QStringLiteral("Ohh non!"), 25, Qt::black, this);
  heading_->setObjectName(QStringLiteral("heading"));
  message_ = pageText(
      QStringLiteral("Toutes nos excuse,\n une erreur inconnue est survenu lors du traitement"), 16,
      QColor(0, 0, 0, 97), this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setAlignment(Qt::AlignCenter);
  close_ = new ReusablePrimaryButton(
      QStringLiteral("Fermer"), [] { Navigator::instance().back(); }, this);
  close_->setObjectName(QStringLiteral("close"));
}

void SomethingWentWrong::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = height();
  heading_->adjustSize();
  heading_->move(160, h - 230 - heading_->height());
  message_->adjustSize();
  message_->move(100, h - 170 - message_->height());
  close_->setGeometry(130, h - 100 - 40, std::max(0, width() - 260), 40);
}

void SomethingWentWrong::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0,
               AppIcons::cover(QStringLiteral("assets/images/something_went_wrong.svg"), size()));
}

}  // namespace zelvora
