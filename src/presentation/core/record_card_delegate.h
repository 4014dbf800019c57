#pragma once

#include <QStyledItemDelegate>

#include "core/list/record_list_model.h"

class QListView;

namespace zelvora {

// The base of the card lists: one card painted per row of a RecordListModel
// (or a filter over it), never one widget per record. A feature derives it
// and paints the record's content inside the card's frame.
class RecordCardDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit RecordCardDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const final;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Sets this delegate on view and the view's settings for a card list
  // (same-size rows unless the cards say otherwise, pixel scrolling, no
  // editing, rows laid out again when the view's width changes, never
  // scrolled by a click on a card).
  void install(QListView* view);

 protected:
  // Paints the content of one card; card is the frame without its padding.
  // The painter is restored afterwards.
  virtual void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                         const QStyleOptionViewItem& option) const = 0;
  // The card's height, padding included.
  virtual int cardHeight() const { return 80; }
  // False for cards whose height depends on their record (they override
  // sizeHint).
  virtual bool uniformHeights() const { return true; }
  // The card's background; the card colour unless a card tints itself.
  virtual QColor cardFill(const QModelIndex& index) const;

  // The record behind a row: null for a row of another record type.
  template <class R>
  static const R* recordOf(const QModelIndex& index) {
    return RecordListModel::recordAt<R>(index);
  }

  static constexpr int kGap = 4;       // between two cards
  static constexpr int kPadding = 10;  // inside a card
  static constexpr int kRadius = 10;
};

}  // namespace zelvora
