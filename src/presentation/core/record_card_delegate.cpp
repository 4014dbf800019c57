#include "presentation/core/record_card_delegate.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QPainterPath>

#include "presentation/core/app_colors.h"

namespace zelvora {

RecordCardDelegate::RecordCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void RecordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(option.rect).adjusted(kGap, kGap / 2.0, -kGap, -kGap / 2.0);
  QColor fill = cardFill(index);
  if (option.state & QStyle::State_Selected) {
    fill = fill.darker(108);
  } else if (option.state & QStyle::State_MouseOver) {
    fill = fill.darker(103);
  }
  QPainterPath path;
  path.addRoundedRect(frame, kRadius, kRadius);
  painter->fillPath(path, fill);
  painter->setPen(QPen(QColor(0, 0, 0, 20), 1));
  painter->drawPath(path);
  painter->restore();

  painter->save();
  const QRect card = frame.toAlignedRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
  painter->setClipRect(card);
  paintCard(*painter, card, index, option);
  painter->restore();
}

QColor RecordCardDelegate::cardFill(const QModelIndex&) const {
  return AppColors::bgColorCard.toQColor();
}

QSize RecordCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The view gives the rows its own width (never its frame's, which a scroll bar overlaps).
  return {1, cardHeight()};
}

void RecordCardDelegate::install(QListView* view) {
  view->setItemDelegate(this);
  view->setUniformItemSizes(uniformHeights());
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setFrameShape(QFrame::NoFrame);
  view->setMouseTracking(true);
}

}  // namespace zelvora
