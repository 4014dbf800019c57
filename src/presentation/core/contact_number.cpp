/*
 * Shows a phone number as a chip and opens a contact menu when it is clicked. The chip is a
 * disabled button used only for its looks; the surrounding widget receives the mouse, and its
 * release handler calls openMenu(). The menu is tracked by a guarded pointer, which keeps a second
 * one from opening on top of the first.
 */
#include "presentation/core/contact_number.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/components/card_actions.h"

namespace zelvora {
namespace {

// The holder exists for its left margin, which keeps the icon 4 pixels away from the number.
QWidget* phoneIcon() {
  auto* holder = new QWidget();
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(4, 0, 0, 0);
  auto* icon = new QLabel(holder);
  icon->setPixmap(AppIcons::glyph(Glyph::phone, QColor(0x13, 0x13, 0x13), 20));
  row->addWidget(icon);
  return holder;
}

}  // namespace

// For a structure called Boutique the text is: Message de "Boutique, then a line break, then the
// closing quote.
QString ContactNumber::whatsappText(const QString& structureName) {
  return QStringLiteral("Message de \"") + structureName + QStringLiteral("\n\"");
}

ContactNumber::ContactNumber(const QString& phone, std::function<void()> onOrder, QWidget* parent)
    : QWidget(parent), phone_(phone), onOrder_(std::move(onOrder)) {
  setObjectName(QStringLiteral("ContactNumber"));
  setCursor(Qt::PointingHandCursor);
  const QColor card = AppColors::bgColorCard.toQColor();
  // The disabled colour equals the background, so the chip does not look greyed out.
  chip_ = XButton::primaryFull(nullptr, phone_,
                               {.background = card,
                                .disableColor = card,
                                .enabled = false,
                                .endIcon = phoneIcon(),
                                .fontSize = 12,
                                .height = 35});
  // Lets mouse events pass through the chip to this widget, whose mouseReleaseEvent() opens the
  // menu. Without it the chip would be the target of the click.
  chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chip_);
}

void ContactNumber::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the widget, so dragging off before letting go opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    openMenu();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ContactNumber::openMenu() {
  // popover_ turns null by itself when the popover is deleted; until then further calls do
  // nothing.
  if (popover_) return;
  // The chip always offers "Commander", doing nothing until an order action is set.
  std::function<void()> onOrder = onOrder_ ? onOrder_ : [] {};
  // The move empties only the local copy, so onOrder_ is still there for the next opening.
  popover_ = openContactMenu(this, {.phone = phone_, .onOrder = std::move(onOrder)});
}

}  // namespace zelvora
