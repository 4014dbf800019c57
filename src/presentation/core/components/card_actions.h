#pragma once

#include <QColor>
#include <QListView>
#include <QPointer>
#include <QRect>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/core/delete_button.h"
#include "presentation/core/popover.h"
#include "presentation/core/record_card_delegate.h"

class QAbstractItemView;
class QPainter;

namespace zelvora {

// The one delegate of every painted card with buttons or menus. A card
// declares its actions once, by name, in `actionAreas` (where it paints
// them); a click is hit-tested here alone and runs `runAction` with the
// action's name. Tests reach a button by its name (`actionRect`), never by
// recomputing where it is painted.
class ActionCardDelegate : public RecordCardDelegate {
  Q_OBJECT

 public:
  struct Area {
    QString action;
    QRect rect;  // in the coordinates the card was drawn in
  };

  using RecordCardDelegate::RecordCardDelegate;

  // The areas of the card of `index` when its frame (see areaFrame) is
  // `card`, in the order clicks are tested: where two overlap, the first wins.
  // A card that offers nothing (a deleted record, no rights) returns none.
  virtual std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const = 0;
  // The area of `action` on the card of `index` in `view`'s viewport; an
  // empty rectangle when that card offers no such action.
  QRect actionRect(const QAbstractItemView* view, const QModelIndex& index,
                   const QString& action) const;
  // Runs `action` of the card on row `row` of `view` as a click on it does;
  // false when that card offers no such action.
  bool trigger(QAbstractItemView* view, int row, const QString& action);
  // The names of the actions the card of `index` offers in `view`.
  QStringList actionNames(const QAbstractItemView* view, const QModelIndex& index) const;
  // The content rectangle of a card drawn in the row rectangle `row`.
  static QRect contentRect(const QRect& row);
  // Installs the card on `view` with rows of their own heights
  // (installWithOwnHeights) and keeps the view (listView).
  void installOn(QListView* view);

 signals:
  void actionTriggered(const QString& action, const QModelIndex& index, const QRect& rect);

 protected:
  // The rectangle actionAreas gets for a row: the card's content by default.
  virtual QRect areaFrame(const QRect& row) const { return contentRect(row); }
  // Runs `action` of the card of `index`; `at` is its area in `view`'s
  // viewport (view may be null outside a view). False lets the click through.
  // By default it emits actionTriggered for the page to handle.
  virtual bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView* view,
                         const QRect& at);
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // The view installOn was given; null before or once it is gone.
  QListView* listView() const { return view_; }

 private:
  QPointer<QListView> view_;
};

// Installs `card` on `view` with rows as high as each card asks (its
// sizeHint), as wide as the view, never scrolled sideways.
void installWithOwnHeights(RecordCardDelegate* card, QListView* view);

// An invisible widget over `rect` of `view`'s viewport for pop-overs to
// open next to; one per view, moved each time.
QWidget* cardAnchor(QAbstractItemView* view, const QRect& rect);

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

// The menu of a card's badge: `labels` (entries named "entry<i>") in a
// pop-over beside `anchor`, `width` wide and one entry high per label, on
// `background`; its content is named `name`. A tap closes it, then runs
// `chosen` with the entry's position; `onClose` runs however it closes.
Popover* openCardMenu(QWidget* anchor, const QString& name, const QStringList& labels, int width,
                      const QColor& background, std::function<void(int)> chosen,
                      std::function<void()> onClose = {});

// A new invisible widget over `rect` of `view`'s viewport, for one pop-over;
// its opener deletes it when the pop-over closes.
QWidget* newCardAnchor(QAbstractItemView* view, const QRect& rect);

// Painting helpers of the cards.
namespace card_paint {

// The smallest text a card writes: pills and headings are never smaller.
constexpr int kSmallestPixels = 11;

// The application's font at `pixels`, of `weight`.
QFont font(int pixels, QFont::Weight weight = QFont::Normal);
// A badge's fill: the colour of its label, nearly opaque.
QColor badgeColor(const QString& label);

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
