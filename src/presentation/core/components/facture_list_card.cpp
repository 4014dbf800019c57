#include "presentation/core/components/facture_list_card.h"

#include <QAbstractItemView>

#include "domain/models/facture.h"
#include "presentation/core/components/facture_card.h"
#include "presentation/core/components/recette_card.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"

namespace zelvora {

FactureListCard::FactureListCard(bool withActions, QObject* parent)
    : ActionCardDelegate(parent), withActions_(withActions) {}

std::vector<ActionCardDelegate::Area> FactureListCard::actionAreas(
    const QRect& card, const QModelIndex& index) const {
  const Facture* f = recordOf<Facture>(index);
  if (!f) return {};
  return f->isCashReceipt() ? RecetteCard::areasOf(card, *f, withActions_)
                            : FactureCard::areasOf(card, *f, withActions_);
}

QSize FactureListCard::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const Facture* f = recordOf<Facture>(index);
  if (!f) return {option.rect.width(), cardHeight()};
  return {option.rect.width(), f->isCashReceipt() ? RecetteCard::heightOf(*f, withActions_)
                                                  : FactureCard::heightOf(*f, withActions_)};
}

void FactureListCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                                const QStyleOptionViewItem& option) const {
  const Facture* f = recordOf<Facture>(index);
  if (!f) return;
  if (f->isCashReceipt()) {
    RecetteCard::paintRecette(p, card, *f, withActions_);
  } else {
    FactureCard::paintFacture(p, card, *f, withActions_, option, index);
  }
}

bool FactureListCard::runAction(const QString& action, const QModelIndex& index,
                                QAbstractItemView* view, const QRect& at) {
  view_ = view;
  act(action, index, at);
  return ActionCardDelegate::runAction(action, index, view, at);
}

void FactureListCard::act(const QString& action, const QModelIndex& index, const QRect& rect) {
  const Facture* f = recordOf<Facture>(index);
  if (!f || !view_) return;
  if (action == QLatin1String("print")) {
    if (!popover_) popover_ = openFacturePrintMenu(cardAnchor(view_, rect), *f);
  } else if (action == QLatin1String("picture")) {
    if (Router* router = Navigator::instance().router()) router->push("/clients");
  }
}

}  // namespace zelvora
