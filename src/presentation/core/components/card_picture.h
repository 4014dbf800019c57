#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace zelvora::card_paint {

// What a card shows in one picture box.
struct CardPicture {
  QString address;      // the picture's web address; empty for none
  QColor ground;        // drawn under the picture, and alone without it
  QString initialOf;    // the initial drawn on the ground; empty for none
  qreal radius = -1;    // corner radius; below 0 a circle
  QColor border;        // a 1-wide ring around the box when valid
};

// The picture of `look` in `box` when the shared picture store holds it cut
// to that box; otherwise its ground with the initial, and the picture is
// asked for (read from disk or fetched, and cut to the box on the store's
// workers): when it is ready, the row of `index` in the view painting (the
// option's widget) is drawn again. Never waits for the disk, the network or
// the cut.
void picture(QPainter& p, const QRect& box, const CardPicture& look,
             const QStyleOptionViewItem& option, const QModelIndex& index);

}  // namespace zelvora::card_paint
