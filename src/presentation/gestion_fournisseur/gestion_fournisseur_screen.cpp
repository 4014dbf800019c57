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
    : QWidget(parent), controller_(std::move(controller)), route_(std::move(route)) {
  setObjectName(QStringLiteral("GestionFournisseurScreen"));
  const bool access = Routes::haveRoleAccess(route_);
  FournisseurController* c = controller_.get();
  auto* search = new XTextSearch([c](const QString& t) { c->searchUserAccount(t); }, [] {},
                                 trText("Rechercher un fournisseur"));
  search->setObjectName(QStringLiteral("search"));
  std::function<void()> plus;
  if (access) {
    plus = [c] {
      c->fournisseurEdit->set(std::make_shared<Fourniseur>());
      openRoute("/fournisseur/create");
    };
  }
  page_ = new ListPage(c, c->listFournisseurDisplay, search, std::move(plus),
                       trText("Nouveau fournisseur"), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page_);

  cards_ = new FournisseurCard(access, this);
  cards_->install(page_->listView());
  connect(cards_, &ActionCardDelegate::actionTriggered, this,
          [this](const QString& action, const QModelIndex& index, const QRect& rect) {
            cardAction(action, index, rect);
          });
  connect(&c->refreshFlag, &ObservableBase::changed, this,
          [this] { page_->listView()->viewport()->update(); });
  connect(c, &FournisseurController::holdersReplaced, this, [this] { buildSideForm(); });
  buildSideForm();
}

FournisseurCardAdd* GestionFournisseurScreen::sideForm() const {
  return qobject_cast<FournisseurCardAdd*>(page_->sideForm());
}

void GestionFournisseurScreen::buildSideForm() {
  if (!page_->sidePanel()) return;
  QPointer<FournisseurController> guard(controller_.get());
  page_->setSideForm(new FournisseurCardAdd(
      controller_->fournisseurSideForm->value(),
      [guard](std::shared_ptr<Fourniseur> f) {
        if (guard) startDetached(guard->addNewUserAccount(std::move(f), false), "addNewUserAccount");
      },
      [guard](const Fourniseur& f) {
        if (guard) guard->showEdit(f);
      }));
}

void GestionFournisseurScreen::trigger(const QString& action, int row) {
  cards_->trigger(page_->listView(), row, action);
}

void GestionFournisseurScreen::cardAction(const QString& action, const QModelIndex& index,
                                          const QRect& rect) {
  const Fourniseur* shown = RecordListModel::recordAt<Fourniseur>(index);
  if (!shown) return;
  const Fourniseur f = *shown;
  FournisseurController* c = controller_.get();
  QPointer<FournisseurController> guard(c);
  QWidget* anchor = cardAnchor(page_->listView(), rect);
  if (action == QStringLiteral("photo")) {
    openRoute("/clients");
  } else if (action == QStringLiteral("contact")) {
    QPointer<QWidget> context(this);
    openContactMenu(anchor, {.phone = QString::fromStdString(f.phone.value_or("")),
                             .email = std::nullopt,
                             .onOrder = [guard, f, context] {
                               if (guard) startDetached(guard->commander(f, context), "commander");
                             }});
  } else if (action == QStringLiteral("edit")) {
    c->fournisseurEdit->set(std::make_shared<Fourniseur>(f));
    openRoute("/fournisseur/create");
  } else if (action == QStringLiteral("delete")) {
    confirmCardDelete(page_->listView(), rect, c, &FournisseurController::deletedUserAccount, f,
                      "deletedUserAccount");
  }
}

AddFournisseurScreen::AddFournisseurScreen(std::shared_ptr<FournisseurController> controller)
    : FormScreen(std::move(controller)) {
  setObjectName(QStringLiteral("AddFournisseurScreen"));
  QPointer<FournisseurController> guard(controller_.get());
  form_ = new FournisseurCardAdd(
      controller_->fournisseurEdit->value(),
      [guard](std::shared_ptr<Fourniseur> f) {
        if (!guard) return;
        if (f->id) {
          startDetached(guard->updateUserAccount(std::move(f)), "updateUserAccount");
        } else {
          startDetached(guard->addNewUserAccount(std::move(f), true), "addNewUserAccount");
        }
      },
      [guard](const Fourniseur& f) {
        if (guard) guard->showEdit(f);
      },
      this);
  centreForm(380, 420);
}

}  // namespace zelvora
