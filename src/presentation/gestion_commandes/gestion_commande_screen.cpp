/*
 * Builds the order list and the order entry page on top of a GestionCommandeController. The list
 * screen turns the status drop-down and the card callbacks into controller calls, which run as
 * detached tasks and are not awaited here. Each form shows an order held by the controller, and is
 * given the order again when holdersReplaced fires. The lambdas handed to the page, the cards and
 * the forms reach the controller through a QPointer and do nothing once it is gone.
 */
#include "presentation/gestion_commandes/gestion_commande_screen.h"

#include <QHBoxLayout>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/gestion_commandes/controllers/gestion_commande_controller.h"
#include "presentation/gestion_commandes/widgets/commande_card.h"
#include "presentation/gestion_commandes/widgets/commande_card_add.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/pull_refresh.h"

namespace zelvora {

// The base takes over the controller and the route, so the body has to read controller_ and
// route_; the parameters are already moved from.
GestionCommandeScreen::GestionCommandeScreen(std::shared_ptr<GestionCommandeController> controller,
                                             std::string route, QWidget* parent)
    : ListScreenOf(std::move(controller), std::move(route), parent) {
  setObjectName(QStringLiteral("GestionCommandeScreen"));
  // Decides both the "+" and the card callbacks: without access, plus and the callbacks stay empty
  // functions.
  const bool access = Routes::haveRoleAccess(route_);
  QPointer<GestionCommandeController> guard(controller_.get());
  std::function<void()> plus;
  if (access) {
    plus = [guard] {
      if (!guard) return;
      // The blank order has to be in commandeEdit before the push, because AddCommandeScreen reads
      // it while building its form.
      guard->commandeEdit->set(
          std::make_shared<Commande>(GestionCommandeController::blankCommande()));
      if (Router* router = Navigator::instance().router()) router->push("/commandes/create");
    };
  }
  // No search field: the status drop-down stands in its place.
  setPage(new ListPage(controller_.get(), controller_->commandesDisplay, nullptr, std::move(plus),
                       trText("Nouvelle commande de produit")),
          QStringLiteral("commandes"), QStringLiteral("add"));

  std::vector<DropDownItem<CommandeStatus>> items;
  for (const CommandeStatus s : enumValues<CommandeStatus>()) {
    // The label is a view with its own length, so the size is passed along instead of counting on
    // a terminating zero.
    const std::string_view label = enumLabel(s);
    items.push_back(DropDownItem<CommandeStatus>::text(
        s, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
  }
  auto* status = new XDropDownSimple<CommandeStatus>(
      std::move(items), controller_->statusFilter.value(),
      [guard](const CommandeStatus& s) {
        if (!guard) return;
        // Stored before the fetch starts, so whatever reads the filter during the fetch finds the
        // new status.
        guard->statusFilter.set(s);
        startDetached(guard->getAllCommande(), "getAllCommande");
      });
  status->setObjectName(QStringLiteral("status"));
  status_ = status;
  page()->setFilterRow(status);

  CommandeCard::Callbacks callbacks;
  if (access) {
    callbacks.onChange = [guard](const Commande& c) {
      if (!guard) return;
      // The local list takes the change first; the update then runs on its own, so the card does
      // not wait for it.
      guard->commandes->upsert(c);
      startDetached(guard->updateCommande(c), "updateCommande");
      guard->refreshApp();
    };
    callbacks.onDelete = [guard](const Commande& c) {
      if (!guard) return;
      // One callback serves both steps: an order EN_COURS is first turned into ANNULER and
      // updated, and a second use, now finding ANNULER, deletes it.
      if (c.commandeStatus == CommandeStatus::ANNULER) {
        startDetached(guard->deleteCommande(c), "deleteCommande");
        AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
      } else {
        Commande cancelled = c;
        cancelled.commandeStatus = CommandeStatus::ANNULER;
        guard->commandes->upsert(cancelled);
        startDetached(guard->updateCommande(cancelled), "updateCommande");
      }
      guard->refreshApp();
    };
  }
  cards_ = new CommandeCard(std::move(callbacks), route_, controller_->commandeServices, this);
  cards_->installOn(list());
  // A new layout makes the view ask for the row heights again, which a repaint alone would not do.
  connect(&controller_->refreshFlag, &ObservableBase::changed, this, [this] {
    list()->doItemsLayout();
    list()->viewport()->update();
  });

  // What follows serves the form beside the list; without a side panel there is no form to fill or
  // keep in step.
  if (!page()->sidePanel()) return;
  connect(controller_.get(), &GestionCommandeController::holdersReplaced, this, [this] {
    CommandeCardAdd* form = sideForm();
    if (form) form->setCommande(controller_->commandeSideForm->value());
  });
  buildSideForm();
}

void GestionCommandeScreen::buildSideForm() {
  QPointer<GestionCommandeController> controller(controller_.get());
  page()->setSideForm(new CommandeCardAdd(
      controller_->commandeSideForm->value(), [controller](Commande& c) {
        if (controller) startDetached(controller->insertCommande(c, false), "insertCommande");
      }));
}

bool GestionCommandeScreen::showsNoData() const { return !page()->showsList(); }

AddCommandeScreen::AddCommandeScreen(std::shared_ptr<GestionCommandeController> controller,
                                     QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("AddCommandeScreen"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  build();
  connect(controller_.get(), &GestionCommandeController::holdersReplaced, this, [this] {
    if (form_) form_->setCommande(controller_->commandeEdit->value());
  });
}

void AddCommandeScreen::build() {
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, which matters because the horizontal scroll bar is
  // switched off.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPointer<GestionCommandeController> controller(controller_.get());
  form_ = new CommandeCardAdd(
      controller_->commandeEdit->value(),
      [controller](Commande& c) {
        if (controller) startDetached(controller->insertCommande(c, true), "insertCommande");
      },
      this);
  // Marks the form for the unsaved input helper; it must run after form_ has been created.
  unsaved_input::markForm(form_);
  if (Platform::isPhone()) {
    scroll->setWidget(form_);
  } else {
    // Stretches of 1 : 2 : 1 give the form about the middle half, so roughly 600 of 1200 pixels.
    // The scroll area takes ownership of the holder.
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->addStretch(1);
    row->addWidget(form_, 2);
    row->addStretch(1);
    scroll->setWidget(holder);
  }
  column_->addWidget(scroll);
}

}  // namespace zelvora
