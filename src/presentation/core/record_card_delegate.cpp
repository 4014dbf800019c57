#include "presentation/core/record_card_delegate.h"

#include <QAbstractItemView>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "presentation/core/app_colors.h"

namespace zelvora {
namespace {

// Lays the rows out again when the view's width changes (a scroll bar comes or
// goes): a card's height may depend on its width.
class RelayoutOnWidth final : public QObject {
 public:
  explicit RelayoutOnWidth(QListView* view) : QObject(view), view_(view) {
    view->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (resize->oldSize().width() != resize->size().width()) {
        const QPointer<QListView> view = view_;
        QTimer::singleShot(0, this, [view] {
          if (view) view->doItemsLayout();
        });
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QListView* view_;
};

// A click on a card (or a drag with the button held) never scrolls the list: the view would
// bring the pressed card whole into view half a second later, moving the list, and a menu just
// opened at one of the card's buttons, away from the mouse. Keys still bring the current card
// into view.
class StillUnderMouse final : public QObject {
 public:
  explicit StillUnderMouse(QListView* view) : QObject(view), view_(view) {
    view->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool byMouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease ||
        (type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton);
    if (byMouse && !suspended_ && view_->hasAutoScroll()) {
      // Off while the view takes this event, on again once it has.
      suspended_ = true;
      view_->setAutoScroll(false);
      QTimer::singleShot(0, this, [this] {
        suspended_ = false;
        view_->setAutoScroll(true);
      });
    }
    return false;
  }

 private:
  QListView* view_;
  bool suspended_ = false;
};

}  // namespace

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
  new RelayoutOnWidth(view);
  new StillUnderMouse(view);
  view->setUniformItemSizes(uniformHeights());
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setFrameShape(QFrame::NoFrame);
  view->setMouseTracking(true);
}

}  // namespace zelvora
