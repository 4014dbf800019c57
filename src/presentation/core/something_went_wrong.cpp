/*
 * Supplies the shared error page with its French texts, picture and offsets, and with a button
 * action that takes the navigator one step back.
 */
#include "presentation/core/something_went_wrong.h"

#include "presentation/core/navigator.h"

namespace zelvora {
// The navigator is looked up when the action runs, not when the page is built. Alpha 97 of 255
// makes the message ink about 38% black.
SomethingWentWrong::SomethingWentWrong(QWidget* parent)
    : ErrorPage(
          {.picture = QStringLiteral("assets/images/something_went_wrong.svg"),
           .heading = QStringLiteral("Ohh non!"),
           .message = QStringLiteral(
               "Toutes nos excuse,\n une erreur inconnue est survenu lors du traitement"),
           .messageInk = QColor(0, 0, 0, 97),
           .messageAlignment = Qt::AlignCenter,
           .buttonText = QStringLiteral("Fermer"),
           .buttonName = QStringLiteral("close"),
           .headingLeft = 160,
           .messageLeft = 100,
           .buttonLeft = 130,
           .buttonRightMargin = 130},
          [] { Navigator::instance().back(); }, parent) {
  setObjectName(QStringLiteral("SomethingWentWrong"));
}

}  // namespace zelvora
