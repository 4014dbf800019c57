/*
 * Lays out a full-page error by hand, without a layout: each resize places the texts and button
 * again, and painting puts the picture behind them.
 */
#include "presentation/core/error_page.h"

#include <QPainter>

#include <algorithm>

#include "presentation/core/app_icons.h"
#include "presentation/core/page_text.h"

namespace zelvora {

ErrorPage::ErrorPage(Look look, std::function<void()> onButton, QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
  heading_ = pageText(look_.heading, 25, Qt::black, this);
  heading_->setObjectName(QStringLiteral("heading"));
  message_ = pageText(look_.message, 16, look_.messageInk, this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setAlignment(look_.messageAlignment);
  button_ = new ReusablePrimaryButton(look_.buttonText, std::move(onButton), this);
  button_->setObjectName(look_.buttonName);
}

void ErrorPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int h = height();
  heading_->adjustSize();
  // Offsets fix the bottom edges, so taller text grows upwards. At height 800 the heading ends at
  // 570, the message at 630, and the button spans 660 to 700.
  heading_->move(look_.headingLeft, h - 230 - heading_->height());
  message_->adjustSize();
  message_->move(look_.messageLeft, h - 170 - message_->height());
  // With the default margins a page 400 wide gives a button of 120; below 280 the width stays 0.
  button_->setGeometry(look_.buttonLeft, h - 100 - 40,
                       std::max(0, width() - look_.buttonLeft - look_.buttonRightMargin), 40);
}

void ErrorPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, AppIcons::cover(look_.picture, size()));
}

}  // namespace zelvora
