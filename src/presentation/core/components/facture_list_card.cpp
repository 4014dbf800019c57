/*
 * Draws a list that mixes invoices and cash receipts, choosing the card class for each record
 * wherever areas, height or painting are needed. Heights are kept by record id: in a long list a
 * row not built yet is laid out with an estimate, and painting it replaces that with its real
 * height and asks for a new layout. Printing and opening the clients page are run here, then the
 * action goes on to the base class.
 */
#include "presentation/core/components/facture_list_card.h"

#include <QAbstractItemView>

#include "core/list/record_list_model.h"
#include "domain/models/facture.h"
#include "presentation/core/components/facture_card.h"
#include "presentation/core/components/recette_card.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"

namespace zelvora {

FactureListCard::FactureListCard(bool withActions, QObject* parent)
    : ActionCardDelegate(parent), withActions_(withActions) {}

// The areas must come from the same card class that paintCard() uses, or clicks would miss the
// drawn buttons. A row without a record has none.
std::vector<ActionCardDelegate::Area> FactureListCard::actionAreas(
    const QRect& card, const QModelIndex& index) const {
  const Facture* f = recordOf<Facture>(index);
  if (!f) return {};
  return f->isCashReceipt() ? RecetteCard::areasOf(card, *f, withActions_)
                            : FactureCard::areasOf(card, *f, withActions_);
}

// Works the height out on each call and hands it to heights_, where sizeHint() and paintCard()
// look it up.
int FactureListCard::heightOf(const Facture& f, std::int64_t id) const {
  // An invoice's height does not depend on the width: kept at width 0.
  return heights_.keep(id, 0,
                       f.isCashReceipt() ? RecetteCard::heightOf(f, withActions_)
                                         : FactureCard::heightOf(f, withActions_));
}

QSize FactureListCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const std::int64_t id = KeptRowHeights::idOf(index);
  // A short list, or a record at hand: its own height.
  const Facture* f = KeptRowHeights::exact(index) ? recordOf<Facture>(index)
                                                  : RecordListModel::peekAt<Facture>(index);
  if (f) return {1, heightOf(*f, id)};
  return {1, heights_.at(id, 0, estimatedHeight())};
}

// Not built yet: the height of an invoice of one line to pay, until drawn.
int FactureListCard::estimatedHeight() const {
  Facture estimate;
  // An amount left to pay makes the estimate count "Nouveau payement" when actions are on; the
  // empty invoice counts as one line.
  estimate.resteApayer = 1.0;
  return FactureCard::heightOf(estimate, withActions_);
}

void FactureListCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                                const QStyleOptionViewItem& option) const {
  const Facture* f = recordOf<Facture>(index);
  if (!f) return;
  const std::int64_t id = KeptRowHeights::idOf(index);
  // Must be read before heightOf(), which stores the real height: the other way round the two
  // would be equal and the layout never corrected. With 120 estimated and 160 real, the first
  // paint signals the change and the next finds 160 on both sides, so the signal does not repeat.
  const int before = heights_.at(id, 0, estimatedHeight());
  if (heightOf(*f, id) != before && KeptRowHeights::longList(index)) {
    // Laid out with an estimate: laid out again with its own height.
    emit const_cast<FactureListCard*>(this)->sizeHintChanged(index);
  }
  if (f->isCashReceipt()) {
    RecetteCard::paintRecette(p, card, *f, withActions_);
  } else {
    FactureCard::paintFacture(p, card, *f, withActions_, option, index);
  }
}

bool FactureListCard::runAction(const QString& action, const QModelIndex& index,
                                QAbstractItemView* view, const QRect& at) {
  // Set before act(), which gives up without a view to anchor the menu to.
  view_ = view;
  act(action, index, at);
  return ActionCardDelegate::runAction(action, index, view, at);
}

void FactureListCard::act(const QString& action, const QModelIndex& index, const QRect& rect) {
  const Facture* f = recordOf<Facture>(index);
  if (!f || !view_) return;
  if (action == QLatin1String("print")) {
    // While a print menu is still held, a second click opens no other.
    if (!popover_) popover_ = openFacturePrintMenu(cardAnchor(view_, rect), *f);
  } else if (action == QLatin1String("picture")) {
    if (Router* router = Navigator::instance().router()) router->push("/clients");
  }
}

}  // namespace zelvora
