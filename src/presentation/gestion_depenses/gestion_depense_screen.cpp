/*
 * Builds the expenses list page and the page with the request form, and turns what the user does
 * into controller calls. The expense to edit travels through the controller: the list page sets
 * depenseEdit before it pushes "/depenses/create", and AddDepenseScreen builds its form on that
 * value. Where the page has a side panel, the form there is rebuilt from depenseSideForm instead.
 * Saves, updates and deletions run as detached tasks, so the callbacks hold a QPointer to the
 * controller rather than keeping it alive.
 */
#include "presentation/gestion_depenses/gestion_depense_screen.h"

#include <QListView>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/platform.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/depense_card.h"
#include "presentation/core/components/depense_card_add.h"
#include "presentation/core/components/form_page.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_search.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"

namespace zelvora {
namespace {

// The expense is taken by value because the form only lends a reference: the copy lives in the
// coroutine for as long as the save waits. If the controller is already gone, nothing is saved.
QCoro::Task<> saveRequest(QPointer<DepenseController> controller, Depense depense,
                          bool saveAndBack) {
  if (controller) co_await controller->addNewDepense(std::move(depense), saveAndBack);
}

}  // namespace

GestionDepenseScreen::GestionDepenseScreen(std::shared_ptr<DepenseController> controller,
                                           Router* router, QWidget* parent)
    : ListScreenOf(std::move(controller), router, parent) {
  setObjectName(QStringLiteral("GestionDepenseScreen"));
  // The controller's rows and what it shows of them (its search, newest first).
  model_ = controller_->rows;
  filter_ = controller_->shown;
  auto* search = new XTextSearch([this](const QString& text) { controller_->searchDepense(text); },
                                 [] {}, QStringLiteral("Rechercher une depense"));
  // The page has to be installed before the filter row, the cards and the side panel, which are
  // all reached through it.
  setPage(new ListPage(controller_.get(), filter_, search, [this] { openForm(); },
                       QStringLiteral("Nouvelle depense")),
          QStringLiteral("depenses"), QStringLiteral("add"));
  page()->setFilterRow(buildPeriod());
  buildCards();

  // The flag's value carries no meaning; each flip repaints the visible cards.
  controller_->refreshFlag.bind(this, [this](bool) { listView()->viewport()->update(); });
  // Without a side panel no side form is built, and new requests go through openForm. With one,
  // setting depenseSideForm replaces the form, which is how it becomes empty after a save.
  if (page()->sidePanel()) {
    controller_->depenseSideForm.bind(this, [this](const auto&) { buildSideForm(); });
  }
}

QWidget* GestionDepenseScreen::buildPeriod() {
  std::vector<DropDownItem<int>> items;
  for (const DepensePeriod& p : controller_->periods) {
    items.push_back(DropDownItem<int>::text(p.id, QString::fromStdString(p.label)));
  }
  QPointer<DepenseController> controller(controller_.get());
  auto* period = new XDropDownSimple<int>(
      std::move(items), controller_->selectedPeriod(),
      [controller](const int& id) {
        if (!controller) return;
        // The id serves as the index into periods, which works because the table lists ids 0 to 4
        // in order.
        logLine("{id: " + std::to_string(id) + ", label: " +
                controller->periods[static_cast<std::size_t>(id)].label + "}");
        // Set before the load starts, because getAllDepense derives its date range from this value
        // and the store follower tests records against it.
        controller->selectedPeriod = id;
        startDetached(controller->getAllDepense(), "getAllDepense");
      },
      {});
  period->setObjectName(QStringLiteral("period"));
  period_ = period;
  return period;
}

void GestionDepenseScreen::buildCards() {
  QListView* list = listView();
  QPointer<DepenseController> controller(controller_.get());
  QPointer<Router> router = router_;
  DepenseCard::Callbacks callbacks;
  callbacks.onDelete = [controller](const Depense& d) {
    if (!controller) return;
    startDetached(controller->deletedDepense(d), "deletedDepense");
    controller->refreshApp();
    AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
  };
  callbacks.onEdit = [controller, router](const Depense& d) {
    if (!controller) return;
    // The form gets its own copy, so typing does not alter the card's record. It has to be set
    // before the push, since the form page reads depenseEdit while it is being built.
    controller->depenseEdit = std::make_shared<Depense>(d);
    if (router) router->push("/depenses/create");
  };
  callbacks.onUpdate = [controller](const Depense& d) {
    if (!controller) return;
    startDetached(controller->updateDepense(d), "updateDepense");
    // Repaints at once; updateDepense calls refreshApp again after its own wait, when the change
    // has been handled.
    controller->refreshApp();
  };
  cards_ = new DepenseCard(std::move(callbacks), "/depenses", this);
  cards_->install(list);
}

void GestionDepenseScreen::buildSideForm() {
  QPointer<DepenseController> controller(controller_.get());
  // The false keeps the page open after the save: the side form sits beside the list, so there is
  // no form page to close.
  page()->setSideForm(new DepenseCardAdd(controller_->depenseSideForm(), [controller](Depense& d) {
    startDetached(saveRequest(controller, d, false), "addNewDepense");
  }));
}

void GestionDepenseScreen::openForm() {
  // A new empty expense replaces whatever was edited last, which would otherwise reappear in the
  // form.
  controller_->depenseEdit = std::make_shared<Depense>();
  if (router_) router_->push("/depenses/create");
}

bool GestionDepenseScreen::showsNoData() const { return !page()->showsList(); }

AddDepenseScreen::AddDepenseScreen(std::shared_ptr<DepenseController> controller)
    : FormScreen(std::move(controller)) {
  setObjectName(QStringLiteral("AddDepenseScreen"));
  QPointer<DepenseController> c(controller_.get());
  // The form works on the record depenseEdit holds at this moment, so callers set it before
  // opening the page. The true closes the page once the expense is stored.
  showInFormPage(new DepenseCardAdd(controller_->depenseEdit(),
                                    [c](Depense& d) {
                                      startDetached(saveRequest(c, d, true), "addNewDepense");
                                    }),
                 QStringLiteral("depenseFormBox"), {.boxDivisor = 2});
}

}  // namespace zelvora
