/*
 * A click on the print button collects the entries, stacks them in a new widget and hands that to
 * a Popover anchored to the button.
 */
#include "presentation/core/popover_menu_widget.h"

#include <QVBoxLayout>

#include "presentation/core/app_icons.h"

namespace zelvora {

PopoverMenuWidget::PopoverMenuWidget(Entries entries, QWidget* parent)
    : QToolButton(parent), entries_(std::move(entries)) {
  setObjectName(QStringLiteral("PopoverMenuWidget"));
  setAutoRaise(true);
  setIcon(AppIcons::glyphIcon(Glyph::print, QColor(0x49, 0x4C, 0x5D), 24));
  setIconSize(QSize(24, 24));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, &PopoverMenuWidget::openMenu);
}

void PopoverMenuWidget::openMenu() {
  // The QPointer turns null once the pop-over is destroyed, so a second click cannot stack another
  // menu over an open one.
  if (popover_) return;
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(4, 4, 4, 4);
  if (entries_) {
    // The entries are asked for at each opening, because the previous widgets belonged to the
    // previous pop-over; null ones are skipped.
    for (QWidget* entry : entries_()) {
      if (entry) column->addWidget(entry);
    }
  }
  column->addStretch();
  popover_ = Popover::open(this, content,
                           {.size = QSize(160, 100), .background = QColor(0xFD, 0xFD, 0xFE)});
}

}  // namespace zelvora
