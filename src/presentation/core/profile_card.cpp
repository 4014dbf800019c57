/*
 * Builds the current user's pill as child widgets in a row and paints its background behind them.
 * refresh() throws the children away and builds them anew from the session, so it must be called
 * again after the user changes; nothing here listens for that. paintEvent() draws the pill with
 * the same margins that refresh() leaves around the row, and a left click anywhere on the card
 * goes to the profile page.
 */
#include "presentation/core/profile_card.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "core/platform.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"
#include "presentation/core/surface.h"

namespace zelvora {

ProfileCard::ProfileCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProfileCard"));
  setCursor(Qt::PointingHandCursor);
  refresh();
}

void ProfileCard::refresh() {
  // The old layout has to go first, as a widget accepts a new one only when it has none. Deleting
  // it leaves its widgets alive, which the next line removes.
  delete layout();
  // The children are destroyed at once, so pointers taken earlier from photo() or nameLabel() are
  // invalid after a refresh.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  photo_ = nullptr;
  name_ = nullptr;

  const bool phone = Platform::isPhone();
  const std::optional<UserAccount> user = SessionView::current().currentUser();
  auto* row = new QHBoxLayout(this);
  // Outer margins, then the pill's own: 2 above and below, 15 on the right.
  const int vertical = phone ? 10 : 13;
  // On a desktop this gives 11 left, 25 right and 15 above and below; on a phone the last is 12.
  row->setContentsMargins(10 + 1, vertical + 2, 10 + 15, vertical + 2);
  row->setSpacing(0);

  const std::string image = user && user->profileImage ? *user->profileImage : "";
  const QColor colour = HexColor::fromHex(user ? user->color : std::nullopt).toQColor();
  if (!image.empty()) {
    photo_ = new NetworkImage(QString::fromStdString(image), colour, QSize(40, 40),
                              NetworkImage::Shape::circle, 0, this);
  } else {
    // Without a user or an image the same widget is made with no address and a transparent colour,
    // then given the logo.
    photo_ = new NetworkImage(QString(), Qt::transparent, QSize(40, 40),
                              NetworkImage::Shape::circle, 0, this);
    photo_->setPicture(AppIcons::cover(QStringLiteral("assets/logo.svg"), QSize(40, 40)));
  }
  photo_->setObjectName(QStringLiteral("photo"));
  row->addWidget(photo_);
  if (!phone) {
    const std::string first = user && user->firstName ? *user->firstName : "";
    const std::string last = user && user->lastName ? *user->lastName : "";
    // Missing parts count as empty, so with nobody signed in the label holds a single blank.
    name_ = new QLabel(QString::fromStdString(first + " " + last), this);
    name_->setObjectName(QStringLiteral("name"));
    QFont f = name_->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    name_->setFont(f);
    QPalette palette = name_->palette();
    palette.setColor(QPalette::WindowText, QColor(0x13, 0x13, 0x13));
    name_->setPalette(palette);
    row->addSpacing(5);
    row->addWidget(name_);
  }
  const int chevronMargin = phone ? 3 : 5;
  row->addSpacing(chevronMargin);
  auto* chevron = new QLabel(this);
  chevron->setPixmap(AppIcons::glyph(Glyph::chevronRight, QColor(0x13, 0x13, 0x13), 24));
  row->addWidget(chevron);
  row->addSpacing(chevronMargin);
  // Runs after the last child is added: children that ignore the mouse let presses and releases
  // reach the card itself, so a tap on the photo or name counts as one on the card.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void ProfileCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // These insets, 10 at the sides and 10 or 13 above and below, are also part of the row's margins
  // in refresh(); change both together, or the content no longer sits inside the pill.
  const int vertical = Platform::isPhone() ? 10 : 13;
  Surface::Style style;
  style.fill = AppColors::bgColor.toQColor();
  style.border = QColor(0xE1, 0xE1, 0xE4);
  style.borderWidth = 1;
  style.corners = Corners::all(100);
  Surface::paint(p, QRectF(rect()).adjusted(10, vertical, -10, -vertical), style);
}

void ProfileCard::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so the
  // position test lets the user cancel by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    if (Router* router = Navigator::instance().router()) router->push("/profile");
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelvora
