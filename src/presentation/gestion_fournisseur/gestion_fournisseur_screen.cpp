/*
 * Shows the supplier cards with their search and side form, and the full-page supplier form. Card
 * actions open a route, a contact menu or a delete confirmation. For the full-page form, the list
 * first stores the supplier in the controller's fournisseurEdit and then opens the route, where
 * AddFournisseurScreen reads it back. The id of the submitted record decides between an update and
 * a new supplier.
 */
#include "presentation/gestion_fournisseur/gestion_fournisseur_screen.h"

#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/confirm_card_delete.h"
#include "presentation/core/components/fournisseur_card.h"
#include "presentation/core/components/fournisseur_card_add.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/navigator.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_fournisseur/controllers/fournisseur_controller.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
GestionFournisseurScreen::GestionFournisseurScreen(
    std::shared_ptr<FournisseurController> controller, std::string route, QWidget* parent)
    : ListScreenOf(std::move(controller), std::move(route), parent) {
  setObjectName(QStringLiteral("GestionFournisseurScreen"));
  const bool access = Routes::haveRoleAccess(route_);
  FournisseurController* c = controller_.get();
  auto* search = new XTextSearch([c](const QString& t) { c->searchUserAccount(t); }, [] {},
                                 trText("Rechercher un fournisseur"));
  search->setObjectName(QStringLiteral("search"));
  // Stays empty without role access, so the list page then receives no action for a new supplier.
  std::function<void()> plus;
  if (access) {
    plus = [c] {
      // Must come before the route opens: the form reads fournisseurEdit when it is built, and
      // would otherwise show the supplier edited last.
      c->fournisseurEdit->set(std::make_shared<Fourniseur>());
      openRoute("/fournisseur/create");
    };
  }
  setPage(new ListPage(c, c->listFournisseurDisplay, search, std::move(plus),
                       trText("Nouveau fournisseur")),
          QStringLiteral("cards"));

  cards_ = new FournisseurCard(access, this);
  cards_->install(list());
  handleCardActions();
  // The flag's value means nothing in itself; refreshApp flips it so that a change is signalled
  // and the visible cards are painted again.
  connect(&c->refreshFlag, &ObservableBase::changed, this,
          [this] { list()->viewport()->update(); });
  // A saved new supplier replaces the holders, so the side form is rebuilt on the new blank
  // record; the direct call below builds the first one.
  connect(c, &FournisseurController::holdersReplaced, this, [this] { buildSideForm(); });
  buildSideForm();
}

void GestionFournisseurScreen::buildSideForm() {
  if (!page()->sidePanel()) return;
  // The form's callback holds a guarded pointer, so a submission after the controller is gone does
  // nothing.
  QPointer<FournisseurController> guard(controller_.get());
  page()->setSideForm(new FournisseurCardAdd(
      controller_->fournisseurSideForm->value(),
      [guard](std::shared_ptr<Fourniseur> f) {
        if (guard) startDetached(guard->addNewUserAccount(std::move(f), false), "addNewUserAccount");
      }));
}

void GestionFournisseurScreen::cardAction(const QString& action, const QModelIndex& index,
                                          const QRect& rect) {
  const Fourniseur* shown = RecordListModel::recordAt<Fourniseur>(index);
  if (!shown) return;
  // Copied because `shown` points into the list's record, which may change or go while a menu or
  // confirmation is open.
  const Fourniseur f = *shown;
  FournisseurController* c = controller_.get();
  QPointer<FournisseurController> guard(c);
  QWidget* anchor = cardAnchor(list(), rect);
  if (action == QStringLiteral("photo")) {
    openRoute("/clients");
  } else if (action == QStringLiteral("contact")) {
    // The order may be chosen after this screen has closed; the guarded pointer then reads as null
    // instead of dangling.
    QPointer<QWidget> context(this);
    openContactMenu(anchor, {.phone = QString::fromStdString(f.phone.value_or("")),
                             .email = std::nullopt,
                             .onOrder = [guard, f, context] {
                               if (guard) startDetached(guard->commander(f, context), "commander");
                             }});
  } else if (action == QStringLiteral("edit")) {
    // The form edits its own copy, so changes that are never saved do not show on the card.
    c->fournisseurEdit->set(std::make_shared<Fourniseur>(f));
    openRoute("/fournisseur/create");
  } else if (action == QStringLiteral("delete")) {
    confirmCardDelete(list(), rect, c, &FournisseurController::deletedUserAccount, f,
                      "deletedUserAccount");
  }
}

// Takes the record that fournisseurEdit holds at this moment; a later change of the holder does
// not reach the form.
AddFournisseurScreen::AddFournisseurScreen(std::shared_ptr<FournisseurController> controller)
    : FormScreen(std::move(controller)) {
  setObjectName(QStringLiteral("AddFournisseurScreen"));
  QPointer<FournisseurController> guard(controller_.get());
  form_ = new FournisseurCardAdd(
      controller_->fournisseurEdit->value(),
      [guard](std::shared_ptr<Fourniseur> f) {
        if (!guard) return;
        // An id means the supplier is already stored: with id 12 the form updates it, with no id
        // it adds a supplier. Both ways ask to leave the page after saving.
        if (f->id) {
          startDetached(guard->updateUserAccount(std::move(f)), "updateUserAccount");
        } else {
          startDetached(guard->addNewUserAccount(std::move(f), true), "addNewUserAccount");
        }
      },
      this);
  centreForm(380, 420);
}

}  // namespace zelvora
