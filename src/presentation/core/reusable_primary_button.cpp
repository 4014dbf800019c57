/*
 * Paints a flat button with a capitalised label and forwards clicks to the callback, if one was
 * given. QAbstractButton supplies the input handling and the pressed state that the painting
 * reads.
 */
#include "presentation/core/reusable_primary_button.h"

#include <QPainter>

#include "presentation/core/surface.h"

namespace zelvora {

ReusablePrimaryButton::ReusablePrimaryButton(const QString& label, std::function<void()> onTap,
                                             QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)) {
  // The capitals are stored, so label() returns them too.
  setText(label.toUpper());
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QFont f = font();
  f.setPixelSize(16);
  f.setWeight(QFont::DemiBold);
  setFont(f);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) onTap_();
  });
}

QSize ReusablePrimaryButton::sizeHint() const {
  const QWidget* w = window();
  // In a window 900 wide this gives 450, and 200 when the button is itself the window; a label
  // needing more widens it.
  const int width = w && w != this ? w->width() / 2 : 200;
  return QSize(std::max(width, fontMetrics().horizontalAdvance(text()) + 40), 40);
}

void ReusablePrimaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Surface::Style style;
  style.fill = isDown() ? QColor(0x30, 0x30, 0x30) : QColor(Qt::black);
  style.corners = Corners::all(30);
  Surface::paint(p, rect(), style);
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zelvora
