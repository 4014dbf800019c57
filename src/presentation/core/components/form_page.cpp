/*
 * Lays a form out as a scrolling page and sizes it to the window. The constructor builds the
 * nesting once, and resizeEvent then sets the fixed widths of the box and, when it has a share of
 * its own, of the form. On phones box_ stays null and the layout alone decides the width.
 */
#include "presentation/core/components/form_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/platform.h"

namespace zelvora {

FormPage::FormPage(QWidget* form, const QString& boxName, Shares shares, QWidget* parent)
    : QWidget(parent), shares_(shares), form_(form) {
  auto* inside = new QWidget;
  auto* v = new QVBoxLayout(inside);
  v->setContentsMargins(12, 12, 12, 12);
  auto* row = new QHBoxLayout;
  if (Platform::isPhone()) {
    row->addWidget(form, 1);
  } else {
    // A narrower box on a light grey ground, centred.
    auto* box = new QFrame;
    box_ = box;
    box->setObjectName(boxName);
    box->setStyleSheet(QStringLiteral("#%1{background:#F2F4F8;border-radius:10px;}").arg(boxName));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 12, 12, 12);
    if (shares_.formDivisor > 0) {
      boxRow->addStretch(1);
      boxRow->addWidget(form);
      boxRow->addStretch(1);
    } else {
      boxRow->addWidget(form);
    }
    row->addStretch(1);
    row->addWidget(box);
    row->addStretch(1);
  }
  v->addLayout(row);
  v->addStretch(1);
  auto* scroll = new QScrollArea;
  // A click on the form's background leaves the focus in its field.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(inside);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
}

void FormPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!box_) return;
  // The 24 is the page's left and right margins of 12. The floor of 300 keeps the clamp's bounds
  // in order, as std::clamp is undefined when the low bound exceeds the high one.
  const int room = std::max(300, event->size().width() - 24);
  // The share is taken of the whole window and this page's width only caps it. A window of 1000
  // with divisors 2.5 and 4 gives a box of 400 and a form of 250, raised to 276.
  const int box = std::clamp(static_cast<int>(window()->width() / shares_.boxDivisor), 300, room);
  box_->setFixedWidth(box);
  if (shares_.formDivisor > 0) {
    const int form = static_cast<int>(window()->width() / shares_.formDivisor);
    // The box is at least 300 wide, so less its own margins of 12 a side the upper bound stays at
    // 276 or more.
    form_->setFixedWidth(std::clamp(form, 276, box - 24));
  }
}

}  // namespace zelvora
