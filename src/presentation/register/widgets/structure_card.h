#pragma once

#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>

#include "domain/models/structure.h"
#include "presentation/core/components/card_actions.h"


namespace zelvora {

class PictureCache;

// The card of one structure: its logo over the colour of its name, the name,
// the address and contact, and "Continuer". The structure in use has a green
// frame (desktop). A click on "Continuer" or on the logo is told by a signal.
class StructureCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  explicit StructureCard(QObject* parent = nullptr);

  // Where the button and the logo stand inside a card.
  static QRect buttonRect(const QRect& card);
  static QRect logoRect(const QRect& card);
  // The card of a row inside the view's item rectangle.
  static QRect cardRect(const QRect& item) { return contentRect(item); }

  // "continue" and "logo".
  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;

 signals:
  void continuer(const zelvora::Structure& structure);
  void logoTapped(const zelvora::Structure& structure);

 protected:
  bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView* view,
                 const QRect& at) override;
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return kHeight; }

 private:
  static constexpr int kHeight = 132;

  // The logos by address, each fetched once; null until it has come.
  PictureCache* logos_ = nullptr;
};

}  // namespace zelvora
