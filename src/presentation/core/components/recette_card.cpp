/*
 * Paints a cash receipt as a list row, measures that row and tells where its delete button can be
 * hit. The virtual methods fetch the Facture behind the index and hand it to static functions that
 * need no model. Painting walks down from the card's top by fixed steps, while the height comes
 * from a constant that sums the same steps, so the two have to change together. A receipt with
 * deleteAt set gets height 0, no areas and no painting.
 */
#include "presentation/core/components/recette_card.h"

#include <QPainter>

#include "core/clock.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/depense_card.h"
#include "presentation/core/date_format.h"
#include "presentation/core/print_price.h"
#include "presentation/core/x_button.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

// The steps of paintRecette from top to bottom, 206 in all: badge 20 and gap 6, date 20 and gap 2,
// description 18 and gap 15, captions 18, names 34 and gap 15, table head 24, amounts 34. A step
// changed there but not here moves the delete button and the row height away from what is painted.
constexpr int kBody = 20 + 6 + 20 + 2 + 18 + 15 + 18 + 34 + 15 + 24 + 34;
constexpr int kButton = 10 + 30;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A receipt without a payment type is shown as ESPECE, which is also what RecetteCardAdd starts
// from.
QString payementLabel(const Facture& f) {
  const std::string_view label = enumLabel(f.payementType.value_or(PayementType::ESPECE));
  return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

// Used by both areasOf and paintRecette, so the painted button and the clickable one coincide. The
// 10 above it and its height of 30 make up kButton. QRect::right() is left + width - 1, hence the
// + 1 that puts the button flush with the card's edge.
QRect deleteRect(const QRect& card) {
  const int w = card_paint::textWidth(QStringLiteral("SUPPRIMER"), card_paint::kSmallestPixels,
                                      600) + 28;
  return QRect(card.right() - w + 1, card.top() + kBody + 10, w, 30);
}

}  // namespace

RecetteCard::RecetteCard(bool withDelete, QObject* parent)
    : ActionCardDelegate(parent), withDelete_(withDelete) {}

// Gives two entries with or without a depositor, because paintRecette reads both indexes.
QStringList RecetteCard::peopleTexts(const Facture& f) {
  return {DepenseCard::personText(f.vendeur.get()),
          f.depositaire ? DepenseCard::personText(f.depositaire.get()) : QString()};
}

QStringList RecetteCard::amountTexts(const Facture& f) {
  return {qs(printPrice(f.montantTotal.value_or(0))), qs(printPrice(f.remise.value_or(0)))};
}

int RecetteCard::heightOf(const Facture& f, bool withDelete) {
  if (f.deleteAt) return 0;
  return kBody + (withDelete ? kButton : 0) + 2 * kPadding + kGap;
}

std::vector<ActionCardDelegate::Area> RecetteCard::areasOf(const QRect& card, const Facture& f,
                                                           bool withDelete) {
  if (f.deleteAt || !withDelete) return {};
  return {{QStringLiteral("delete"), deleteRect(card)}};
}

void RecetteCard::paintRecette(QPainter& p, const QRect& card, const Facture& f,
                               bool withDelete) {
  if (f.deleteAt) return;
  const QString label = payementLabel(f);
  const int badgeWidth = card_paint::textWidth(label, card_paint::kSmallestPixels, 500) + 14;
  card_paint::pill(p, QRect(card.left(), card.top(), std::min(badgeWidth, card.width()), 20),
                   statusBackground(label), label, statusInk(label), card_paint::kSmallestPixels, 5);
  int y = card.top() + 26;
  // Without a creation date the moment of painting is shown.
  const DateTime created = f.createAt.value_or(Clock::now());
  card_paint::line(p, QRect(card.left(), y, card.width(), 20),
                   QStringLiteral("Recette du ") +
                       qs(getLocalFormatDateTime1().format(created.toLocal())),
                   kDark, 14, 800);
  y += 22;
  card_paint::line(p, QRect(card.left(), y, card.width(), 18),
                   qs(f.recetteDescription.value_or("")), kDark, 12, 400);
  y += 18 + 15;
  // With an odd width the right column takes the extra pixel: 301 splits into 150 and 151.
  const int half = card.width() / 2;
  card_paint::line(p, QRect(card.left(), y, half, 18), QStringLiteral("Encaise par"), kDark, 12,
                   800);
  card_paint::line(p, QRect(card.left() + half, y, card.width() - half, 18),
                   QStringLiteral("Depose par"), kDark, 12, 800, Qt::AlignCenter);
  y += 18;
  const QStringList people = peopleTexts(f);
  p.save();
  QFont small = p.font();
  small.setPixelSize(12);
  p.setFont(small);
  p.setPen(kDark);
  const QFontMetrics fm(small);
  for (int i = 0; i < 2; ++i) {
    const QRect at(card.left() + i * half, y, half - 4, 34);
    QString shown = people[i];
    // A name may wrap onto two lines, so it is cut only when its one-line width nears twice the
    // column. With a column of 146 and an average character of 6, names wider than 286 are elided
    // to 274; the slack covers what word wrapping loses at the end of the first line.
    if (fm.horizontalAdvance(shown) > 2 * at.width() - fm.averageCharWidth()) {
      shown = fm.elidedText(shown, Qt::ElideRight, 2 * at.width() - 3 * fm.averageCharWidth());
    }
    p.drawText(at, (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop | Qt::TextWordWrap,
               shown);
  }
  p.restore();
  y += 34 + 15;
  const QRect head(card.left(), y, card.width(), 24);
  p.fillRect(head, QColor(0xF4, 0x43, 0x36, 178));
  card_paint::line(p, QRect(head.left() + 4, y, half - 8, 24), QStringLiteral("Montant verse"),
                   kLight, 11, 800);
  card_paint::line(p, QRect(head.left() + half, y, card.width() - half, 24),
                   QStringLiteral("Manquant"), kLight, 11, 800, Qt::AlignCenter);
  y += 24;
  const QStringList amounts = amountTexts(f);
  p.fillRect(QRect(card.left(), y, card.width(), 34), QColor(0xEE, 0xEE, 0xF0));
  card_paint::line(p, QRect(card.left() + 4, y, half - 8, 34), amounts[0], kDark, 12, 800);
  card_paint::line(p, QRect(card.left() + half, y, card.width() - half, 34), amounts[1], kDark,
                   12, 400, Qt::AlignCenter);
  if (withDelete) {
    card_paint::pill(p, deleteRect(card), XButton::deleteRed(), QStringLiteral("SUPPRIMER"),
                     kLight, card_paint::kSmallestPixels, 8);
  }
}

std::vector<ActionCardDelegate::Area> RecetteCard::actionAreas(const QRect& card,
                                                               const QModelIndex& index) const {
  const Facture* f = recordOf<Facture>(index);
  return f ? areasOf(card, *f, withDelete_) : std::vector<Area>{};
}

QSize RecetteCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const Facture* f = recordOf<Facture>(index);
  // A row whose index holds no record falls back on the delegate's common height.
  return {1, f ? heightOf(*f, withDelete_) : cardHeight()};
}

void RecetteCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                            const QStyleOptionViewItem&) const {
  if (const Facture* f = recordOf<Facture>(index)) paintRecette(p, card, *f, withDelete_);
}

}  // namespace zelvora
