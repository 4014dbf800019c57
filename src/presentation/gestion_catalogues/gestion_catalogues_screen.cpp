/*
 * Builds the two catalogue list pages from one class, and the form page for a single entry. own_
 * picks the list and its search, and adds the plus action and the side form for the structure's
 * own creations. Entries travel through the controller: a card or the plus fills catalogueEdit and
 * pushes the form route, and a form's save hands its entry to saveEntry. Saves and deletions run
 * detached, with a QPointer guarding the controller.
 */
#include "presentation/gestion_catalogues/gestion_catalogues_screen.h"

#include <QListView>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/list/record_rows.h"
#include "domain/providers/session_state.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/form_page.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/router.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_catalogues/controllers/catalogue_controller.h"
#include "presentation/gestion_catalogues/widgets/catalogue_card.h"
#include "presentation/gestion_catalogues/widgets/catalogue_card_add.h"

namespace zelvora {
namespace {

constexpr const char* kFormRoute = "/mes-catalogues/create";

// The forms' save: a new entry or an edited one.
QCoro::Task<> saveEntry(QPointer<CatalogueController> controller, Catalogue entry) {
  // The entry is held by value, so the save does not depend on the form that started it. If the
  // controller is already gone, nothing is saved.
  if (controller) co_await controller->saveCatalogue(std::move(entry));
}

}  // namespace

CatalogueListScreen::CatalogueListScreen(std::shared_ptr<CatalogueController> controller,
                                         Router* router, bool ownCreations, QWidget* parent)
    : ListScreenOf(std::move(controller), router, parent),
      own_(ownCreations),
      access_(Routes::haveRoleAccess(ownCreations ? "/mes-catalogues" : "/catalogues")) {
  // Read from the member, since the parameter was moved into the base class.
  CatalogueController* c = controller_.get();
  auto* search = new XTextSearch(
      [c, own = own_](const QString& text) {
        if (own) {
          c->searchMesCreation(text);
        } else {
          c->searchCatalogue(text);
        }
      },
      [] {}, QStringLiteral("Rechercher une creation"));
  search->setObjectName(QStringLiteral("search"));
  // The two lists of one controller keep a search each.
  search->setKey(own_ ? QStringLiteral("mesCreations") : QStringLiteral("catalogues"));
  std::function<void()> plus;
  if (own_) {
    plus = [this] {
      // Reset first, or the form would open on the entry edited last. The blank entry has no id,
      // so its save inserts.
      controller_->catalogueEdit.update([](Catalogue& entry) { entry = Catalogue{}; });
      if (router_) router_->push(kFormRoute);
    };
  }
  model_ = makeRecordListModel<Catalogue>(this);
  setPage(new ListPage(c, model_, search, std::move(plus), QString(),
                       {.sidePanel = own_, .searchBand = true}),
          QStringLiteral("cards"));

  cards_ = new CatalogueCard([this](const Catalogue& entry) { return offersActions(entry); }, this);
  cards_->installOn(list());
  handleCardActions();
  // The cards show the filtered display list; a change to a full list reaches them only once the
  // controller runs the search again.
  auto& shown = own_ ? c->listMesCreationDisplay : c->listCatalogueDisplay;
  shown.bind(this, [this](const ObservableList<Catalogue>& entries) {
    model_->setRecords(entries.items());
  });
  // The flag's value carries no meaning: refreshApp flips it so that the change makes the cards
  // lay out and paint again.
  c->refreshFlag.bind(this, [this](bool) {
    list()->doItemsLayout();
    list()->viewport()->update();
  });

  // The side form works on catalogueSideForm, apart from catalogueEdit, so opening a card in the
  // form page does not replace what is being typed beside the list.
  if (own_ && page()->sidePanel()) {
    QPointer<CatalogueController> guard(c);
    page()->setSideForm(new CatalogueCardAdd(c->catalogueSideForm, [guard](const Catalogue& entry) {
      startDetached(saveEntry(guard, entry), "saveCatalogue");
    }));
  }
}

bool CatalogueListScreen::offersActions(const Catalogue& entry) const {
  if (!access_) return false;
  if (own_) return true;
  // Two empty optionals compare equal, so without the has_value test an entry with no structure
  // would match a current structure that has no id.
  const auto& current = SessionState::shared()->currentStructure->id;
  return current.has_value() && entry.structureId == current;
}

void CatalogueListScreen::cardAction(const QString& action, const QModelIndex& index,
                                     const QRect& rect) {
  const Catalogue* shown = RecordListModel::recordAt<Catalogue>(index);
  if (!shown) return;
  // Copied because `shown` points into the model, whose records may be replaced before the
  // confirmation is answered.
  const Catalogue entry = *shown;
  QPointer<CatalogueController> guard(controller_.get());
  if (action == QStringLiteral("edit")) {
    controller_->catalogueEdit.update([&entry](Catalogue& edited) { edited = entry; });
    if (router_) router_->push(kFormRoute);
  } else if (action == QStringLiteral("delete")) {
    openDeleteConfirmation(cardAnchor(list(), rect), [guard, entry] {
      // The controller can go away while the question is open.
      if (!guard) return;
      // The deletion runs on its own; the card leaves the list when the store reports it, not
      // through the refresh below.
      startDetached(guard->deletedCatalogue(entry), "deletedCatalogue");
      guard->refreshApp();
      AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
    });
  }
}

// The form is bound to catalogueEdit, which the list fills before it pushes the route. Whether the
// save adds or updates follows from that entry's id.
AddCatalogueScreen::AddCatalogueScreen(std::shared_ptr<CatalogueController> controller)
    : FormScreen(std::move(controller)) {
  QPointer<CatalogueController> guard(controller_.get());
  showInFormPage(new CatalogueCardAdd(controller_->catalogueEdit,
                                      [guard](const Catalogue& entry) {
                                        startDetached(saveEntry(guard, entry), "saveCatalogue");
                                      }),
                 QStringLiteral("catalogueFormBox"), {.boxDivisor = 2.1, .formDivisor = 2.7});
}

}  // namespace zelvora
