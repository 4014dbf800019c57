/*
 * Measures and paints phone chips and opens the contact menu from them. The free functions serve
 * cards that paint their own chip and buttons, giving rectangles and drawing into the card's
 * painter. ContactChip is the widget form: it draws through the same paintContactChip and adds the
 * click, while MenuClient merely feeds it a client's data.
 */
#include "presentation/core/components/menu_client.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {

// The additions come to 52, so a number 100 wide needs 152 and overrides a preferred 120.
int contactChipWidth(const QString& phone, int preferred) {
  // Its text's margins and the phone icon with its gaps.
  return std::max(preferred, card_paint::textWidth(phone, 12, 500) + 10 + 14 + 18 + 8 + 2);
}

QRect contactCardChip(const QRect& card, const QString& phone) {
  // Two fifths of the card, clamped: 250 wide gives 100, raised to 120; 350 gives 140; 500 gives
  // 200, cut to 170. A long number can still widen the result.
  const int width = contactChipWidth(phone, std::min(170, std::max(120, card.width() * 2 / 5)));
  // right() is the last pixel inside the rectangle, hence the + 1 that sets the chip flush with
  // the card's edge.
  return {card.right() - width + 1, card.top(), width, 35};
}

std::pair<QRect, QRect> contactCardButtons(const QRect& card, int removeWidth) {
  // bottom() is the last row inside the card: with rows 0 to 99 the button covers 72 to 99.
  const QRect edit(card.left(), card.bottom() - 27, 84, 28);
  return {edit, QRect(edit.right() + 11, card.bottom() - 27, removeWidth, 28)};
}

void paintContactChip(QPainter& p, const QRect& rect, const QString& phone, const QColor& fill) {
  // The painter is shared with the caller, so the antialiasing set for the rounded shape is undone
  // by restore before the text is drawn.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect), 8, 8);
  p.fillPath(path, fill);
  const QPixmap icon = AppIcons::glyph(Glyph::phone, QColor(0x13, 0x13, 0x13), 18);
  const int iconX = rect.right() - 8 - 18;
  p.drawPixmap(iconX, rect.center().y() - 9, icon);
  p.restore();
  card_paint::line(p, QRect(rect.left() + 10, rect.top(), iconX - rect.left() - 14, rect.height()),
                   phone, QColor(0x13, 0x13, 0x13), 12, 500, Qt::AlignCenter);
}

ContactChip::ContactChip(QString phone, std::optional<QString> email,
                         std::optional<QColor> chipColor, bool textOnly, QWidget* parent)
    : QWidget(parent),
      phone_(std::move(phone)),
      email_(std::move(email)),
      chipColor_(chipColor.value_or(AppColors::bgColorCard.toQColor())),
      textOnly_(textOnly) {
  setObjectName(QStringLiteral("ContactChip"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(textOnly_ ? 18 : 35);
}

QSize ContactChip::sizeHint() const {
  if (textOnly_) return {card_paint::textWidth(phone_, 11) + 4, 18};
  return {std::max(120, card_paint::textWidth(phone_, 12, 500) + 50), 35};
}

void ContactChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (textOnly_) {
    card_paint::line(p, rect(), phone_, QColor(0x13, 0x13, 0x13), 11);
    return;
  }
  paintContactChip(p, rect(), phone_, chipColor_);
}

void ContactChip::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the chip does not open the menu, so dragging off it cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    openMenu();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ContactChip::openMenu() {
  // The QPointer turns null once the popover is destroyed; until then further clicks open no
  // second one.
  if (popover_) return;
  popover_ = openContactMenu(this, {.phone = phone_, .email = email_, .onOrder = {}});
}

// A missing telephone becomes an empty string, while a missing e-mail stays nullopt.
MenuClient::MenuClient(const Client& client, std::optional<QColor> chipColor, bool textOnly,
                       QWidget* parent)
    : ContactChip(QString::fromStdString(client.telephone.value_or("")),
                  client.email ? std::optional(QString::fromStdString(*client.email)) : std::nullopt,
                  chipColor, textOnly, parent) {
  setObjectName(QStringLiteral("MenuClient"));
}

}  // namespace zelvora
