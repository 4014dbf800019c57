/*
 * Lays out a modal card whose parts a derived dialog fills through content(), addRows() and
 * buttons(). The constructor only builds the widgets; place() sizes them against the parent
 * window, and paintEvent() draws the card's box from the geometry set there. The two free
 * functions pick the window to cover and whiten scrolling areas.
 */
#include "presentation/gestion_commandes/widgets/commande_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "presentation/core/surface.h"

namespace zelvora {
void whiteBackground(QWidget* scrollArea) {
  const QColor white(0xFD, 0xFD, 0xFE);
  QList<QWidget*> widgets{scrollArea};
  widgets += scrollArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // The rows widget is a child of the viewport, not of the scroll area, so it needs this deeper
  // search by name. A widget listed twice just gets the same colour again.
  for (QWidget* w : scrollArea->findChildren<QWidget*>()) {
    if (w->objectName() == QStringLiteral("rows") || w->objectName() == QStringLiteral("qt_scrollarea_viewport")) widgets << w;
  }
  for (QWidget* w : widgets) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, white);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
  }
}

QVBoxLayout* CommandeDialog::addRows(int spacing) {
  auto* scroll = new QScrollArea(card_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget();
  rows->setObjectName(QStringLiteral("rows"));
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(spacing);
  scroll->setWidget(rows);
  // Must follow setWidget(), or the search would not find the rows.
  whiteBackground(scroll);
  content_->addWidget(scroll, 1);
  return column;
}

// May return null when no window is visible; place() then does nothing.
QWidget* dialogWindow(QWidget* host) {
  if (host) return host->window();
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

CommandeDialog::CommandeDialog(QWidget* host, const QString& title, int width,
                               double heightShare)
    : Barrier(dialogWindow(host)), width_(width), heightShare_(heightShare) {
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("dialogCard"));
  // A press on the card is the card's: only one beside it closes the dialog.
  card_->setAttribute(Qt::WA_NoMousePropagation);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(10);
  auto* heading = new QLabel(title, card_);
  heading->setObjectName(QStringLiteral("title"));
  heading->setWordWrap(true);
  QFont f = heading->font();
  f.setPixelSize(17);
  f.setBold(true);
  heading->setFont(f);
  column->addWidget(heading);
  content_ = new QVBoxLayout();
  content_->setSpacing(8);
  column->addLayout(content_, 1);
  buttons_ = new QHBoxLayout();
  buttons_->setSpacing(10);
  column->addLayout(buttons_);
}

// The dimming comes first so that the card's box lies on top of it.
void CommandeDialog::paintEvent(QPaintEvent* event) {
  Barrier::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Surface::paint(p, card_->geometry(),
                 Surface::Style{.fill = QColor(0xFD, 0xFD, 0xFE), .corners = Corners::all(16),
                                .elevation = 3});
}

void CommandeDialog::place() {
  if (!parentWidget()) return;
  // Comes first, as width() and height() below read the new size.
  setGeometry(parentWidget()->rect());
  // The inner max keeps the upper bound from falling below 200, which std::clamp requires. In a
  // window 400 wide, a card of 520 becomes 380 and starts at x 10.
  const int w = std::clamp(width_, 200, std::max(200, width() - 20));
  const int h = std::max(200, static_cast<int>(height() * heightShare_));
  card_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
}

}  // namespace zelvora
