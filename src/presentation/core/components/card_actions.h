#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/core/popover.h"
#include "presentation/core/record_card_delegate.h"

class QAbstractItemView;
class QListView;
class QPainter;

namespace zelvora {

// A card delegate whose cards carry buttons: each card names the areas it
// draws an action in, and a click on one of them emits `actionTriggered`
// with the area in the view's viewport (where a pop-over can be anchored).
class ActionCardDelegate : public RecordCardDelegate {
  Q_OBJECT

 public:
  struct Area {
    QString action;
    QRect rect;  // in the coordinates the card was drawn in
  };

  using RecordCardDelegate::RecordCardDelegate;

  // The areas of the card of `index` when its content lies in `card`.
  virtual std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const = 0;
  // The area of `action` on the card of `index` in `view`'s viewport; an
  // empty rectangle when that card offers no such action.
  QRect actionRect(const QAbstractItemView* view, const QModelIndex& index,
                   const QString& action) const;
  // The content rectangle of a card drawn in the row rectangle `row`.
  static QRect contentRect(const QRect& row);

 signals:
  void actionTriggered(const QString& action, const QModelIndex& index, const QRect& rect);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// Installs `card` on `view` with rows as high as each card asks (its
// sizeHint), as wide as the view, never scrolled sideways.
void installWithOwnHeights(RecordCardDelegate* card, QListView* view);

// An invisible widget over `rect` of `view`'s viewport for pop-overs to
// open next to; one per view, moved each time.
QWidget* cardAnchor(QAbstractItemView* view, const QRect& rect);

// "Continuer" (runs `onDelete`, then closes) and "Annuler", next to `anchor`.
Popover* openDeleteConfirmation(QWidget* anchor, std::function<void()> onDelete);

// What the contact pop-over of a phone number offers.
struct ContactMenuOptions {
  QString phone;
  // "Email" with this address, when given and not empty.
  std::optional<QString> email;
  // "Commander", when given.
  std::function<void()> onOrder;
};

// Below `anchor`: "Telephone" (the tel: link), "Whatsapp" (a message naming
// the current structure), "Email" and "Commander" when offered, and
// "Annuler". Every entry closes the pop-over.
Popover* openContactMenu(QWidget* anchor, ContactMenuOptions options);

// Painting helpers of the cards.
namespace card_paint {

// A rounded box filled with `fill`, `text` centred in `textColor`.
void pill(QPainter& p, const QRect& rect, const QColor& fill, const QString& text,
          const QColor& textColor, int pixelSize, int radius = 8,
          std::optional<QColor> border = std::nullopt);
// One line of text, cut with an ellipsis to `rect`'s width.
void line(QPainter& p, const QRect& rect, const QString& text, const QColor& color,
          int pixelSize, int weight = 400, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// The width `text` takes at `pixelSize`.
int textWidth(const QString& text, int pixelSize, int weight = 400);
// A circle of `color` with the initial of `name` (or a picture when one is given).
void portrait(QPainter& p, const QRect& rect, const QColor& color, const QString& name);

}  // namespace card_paint

}  // namespace zelvora
