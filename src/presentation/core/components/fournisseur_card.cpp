/*
 * Places and paints a supplier's card and names the parts of it that can be clicked. Painting and
 * click areas both take their rectangles from layoutOf, so a button answers where it is drawn, and
 * a change of position belongs there alone. Both also stop at an index without a record and at a
 * supplier whose deleteAt is set, so such a row gets no content and no actions.
 */
#include "presentation/core/components/fournisseur_card.h"

#include <QPainter>
#include <algorithm>
#include <tuple>

#include "presentation/core/color_for.h"
#include "presentation/core/components/menu_client.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"
#include "presentation/core/components/card_picture.h"

namespace zelvora {

FournisseurCard::FournisseurCard(bool roleAccess, QObject* parent)
    : ActionCardDelegate(parent), roleAccess_(roleAccess) {}

FournisseurCard::Layout FournisseurCard::layoutOf(const QRect& card, const Fourniseur& f) const {
  Layout l;
  l.photo = QRect(card.left(), card.top(), 50, 50);
  if (roleAccess_) l.chip = contactCardChip(card, QString::fromStdString(f.phone.value_or("")));
  // The right edge of a QRect is inclusive: with the photo at x 0 it is 49, so the text starts at
  // 60, after a gap of 10 pixels.
  const int textLeft = l.photo.right() + 11;
  // The chip has to be placed before this, as its width is taken off the text. Without access it
  // stays a null rectangle of width 0: a card from x 0 to 399 then leaves 399 - 60 - 0 - 10 = 329
  // pixels.
  const int textWidth = card.right() - textLeft - l.chip.width() - 10;
  l.name = QRect(textLeft, card.top() + 2, textWidth, 24);
  l.adresse = QRect(textLeft, card.top() + 28, textWidth, 18);
  if (roleAccess_) std::tie(l.edit, l.remove) = contactCardButtons(card, 96);
  return l;
}

std::vector<ActionCardDelegate::Area> FournisseurCard::actionAreas(const QRect& card,
                                                                   const QModelIndex& index) const {
  const Fourniseur* f = recordOf<Fourniseur>(index);
  if (!f || f->deleteAt) return {};
  const Layout l = layoutOf(card, *f);
  std::vector<Area> areas{{QStringLiteral("photo"), l.photo}};
  // Without access layoutOf leaves these three rectangles null, so they are not offered.
  if (roleAccess_) {
    areas.push_back({QStringLiteral("contact"), l.chip});
    areas.push_back({QStringLiteral("edit"), l.edit});
    areas.push_back({QStringLiteral("delete"), l.remove});
  }
  return areas;
}

void FournisseurCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                                const QStyleOptionViewItem& option) const {
  const Fourniseur* f = recordOf<Fourniseur>(index);
  if (!f || f->deleteAt) return;
  const Layout l = layoutOf(card, *f);
  const std::string nom = f->nom.value_or("");
  card_paint::picture(p, l.photo,
                      {.address = QString::fromStdString(f->profileImage.value_or("")),
                       .ground = colorFor(nom).toQColor(),
                       .initialOf = QString::fromStdString(nom)},
                      option, index);
  card_paint::line(p, l.name, QString::fromStdString(nom), kDark, 15, 800);
  card_paint::line(p, l.adresse, QString::fromStdString(f->adresse.value_or("")),
                   QColor(0x49, 0x4C, 0x5D), 12);
  if (!roleAccess_) return;
  paintContactChip(p, l.chip, QString::fromStdString(f->phone.value_or("")),
                   QColor(0xF2, 0xF4, 0xF8));
  card_paint::pill(p, l.edit, AppColors::primaryMain.toQColor(), QStringLiteral("MODIFIER"), kDark,
                   card_paint::kSmallestPixels, 8, QColor(0xC2, 0xC3, 0xC9));
  card_paint::pill(p, l.remove, XButton::deleteRed(), QStringLiteral("SUPPRIMER"), kLight,
                   card_paint::kSmallestPixels, 8);
}

}  // namespace zelvora
