#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QRect>
#include <qcoro/qcorotask.h>

#include <string>

#include "core/detached_task.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/delete_button.h"

namespace zelvora {

// A card's "Supprimer": asks beside the card (`rect` of `view`'s viewport);
// once confirmed, and while the page's controller lives, starts its
// `remove` of the record, has the page drawn again and says "Effectuer".
template <class Controller, class R>
void confirmCardDelete(QAbstractItemView* view, const QRect& rect, Controller* controller,
                       QCoro::Task<> (Controller::*remove)(R), R record, std::string what) {
  QPointer<Controller> guard(controller);
  openDeleteConfirmation(cardAnchor(view, rect), [guard, remove, record, what] {
    if (!guard) return;
    startDetached((guard.data()->*remove)(record), what);
    guard->refreshApp();
    AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
  });
}

}  // namespace zelvora
