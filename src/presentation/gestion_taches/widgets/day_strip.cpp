/*
 * Draws a horizontal row of day entries and reports which one was clicked. Painting and hit
 * testing both go through itemRect, so what is drawn and what reacts can't drift apart. The strip
 * keeps no selection of its own: a tap goes to the callback, and the highlight changes when
 * setEntries brings entries with a new selected flag.
 */
#include "presentation/gestion_taches/widgets/day_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "presentation/core/personal_colors.h"

namespace zelvora {

DayStrip::DayStrip(Tapped onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("dayStrip"));
  setCursor(Qt::PointingHandCursor);
}

void DayStrip::setEntries(std::vector<DayEntry> entries) {
  entries_ = std::move(entries);
  updateGeometry();
  // Follows the number of entries, so a surrounding scroll area scrolls instead of squeezing the
  // items.
  setMinimumWidth(sizeHint().width());
  update();
}

// Items repeat every 60 pixels: item 2 starts at 4 + 2 * 60 = 124. The 10 pixels above leave room
// for the badge.
QRect DayStrip::itemRect(int i) const {
  return QRect(4 + i * (kItemWidth + kItemGap), 10, kItemWidth, height() - 14);
}

QSize DayStrip::sizeHint() const {
  return QSize(8 + static_cast<int>(entries_.size()) * (kItemWidth + kItemGap), 66);
}

void DayStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = PersonalColors::instance().primaryMainPers().toQColor();
  const QColor dark(0x13, 0x13, 0x13);
  const QColor light(0xFD, 0xFD, 0xFE);
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const DayEntry& e = entries_[static_cast<std::size_t>(i)];
    const QRect r = itemRect(i);
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 10, 10);
    p.fillPath(path, e.selected ? primary : QColor(0xEE, 0xEE, 0xF0));
    p.setPen(e.selected ? light : dark);
    QFont big;
    big.setPixelSize(18);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(r.left(), r.top() + 4, r.width(), r.height() / 2 + 2), Qt::AlignCenter, e.day);
    QFont small;
    small.setPixelSize(11);
    small.setBold(true);
    p.setFont(small);
    p.drawText(QRect(r.left(), r.center().y() + 2, r.width(), r.height() / 2 - 6), Qt::AlignCenter,
               e.dayString);
    if (e.marked != 0) {
      const QString count = QString::number(e.marked);
      QFont f;
      f.setPixelSize(11);
      f.setBold(true);
      // At least as wide as its height of 18, so one digit sits in a circle; a text 14 wide gives
      // 22.
      const int w = std::max(18, QFontMetrics(f).horizontalAdvance(count) + 8);
      // Reaches 5 pixels past the item's right edge, inside the gap of 8, and starts 8 above its
      // top.
      const QRect badge(r.right() - w + 6, r.top() - 8, w, 18);
      p.setPen(QPen(light, 1.5));
      p.setBrush(QColor(0xE5, 0x39, 0x35));
      p.drawRoundedRect(badge, 9, 9);
      p.setFont(f);
      p.setPen(light);
      p.drawText(badge, Qt::AlignCenter, count);
    }
  }
}

// Acts on the release of the left button; a release in a gap or margin does nothing.
void DayStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    if (itemRect(i).contains(event->position().toPoint())) {
      if (onTap_) onTap_(entries_[static_cast<std::size_t>(i)]);
      return;
    }
  }
}

}  // namespace zelvora
