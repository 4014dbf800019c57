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
  if (controller) co_await controller->saveCatalogue(std::move(entry));
}

}  // namespace

CatalogueListScreen::CatalogueListScreen(std::shared_ptr<CatalogueController> controller,
                                         Router* router, bool ownCreations, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      router_(router),
      own_(ownCreations),
      access_(Routes::haveRoleAccess(ownCreations ? "/mes-catalogues" : "/catalogues")) {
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
  std::function<void()> plus;
  if (own_) {
    plus = [this] {
      controller_->catalogueEdit.update([](Catalogue& entry) { entry = Catalogue{}; });
      if (router_) router_->push(kFormRoute);
    };
  }
  model_ = makeRecordListModel<Catalogue>(this);
  page_ = new ListPage(c, model_, search, std::move(plus), QString(),
                       {.sidePanel = own_, .searchBand = true}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page_);

  card_ = new CatalogueCard([this](const Catalogue& entry) { return offersActions(entry); }, this);
  card_->installOn(page_->listView());
  connect(card_, &ActionCardDelegate::actionTriggered, this,
          [this](const QString& action, const QModelIndex& index, const QRect& rect) {
            cardAction(action, index, rect);
          });
  auto& shown = own_ ? c->listMesCreationDisplay : c->listCatalogueDisplay;
  shown.bind(this, [this](const ObservableList<Catalogue>& entries) {
    model_->setRecords(entries.items());
  });
  c->refreshFlag.bind(this, [this](bool) {
    page_->listView()->doItemsLayout();
    page_->listView()->viewport()->update();
  });

  if (own_ && page_->sidePanel()) {
    QPointer<CatalogueController> guard(c);
    side_ = new CatalogueCardAdd(c->catalogueSideForm, [guard](const Catalogue& entry) {
      startDetached(saveEntry(guard, entry), "saveCatalogue");
    });
    page_->setSideForm(side_);
  }
}

QListView* CatalogueListScreen::list() const { return page_->listView(); }
XTextSearch* CatalogueListScreen::search() const { return page_->search(); }
XButton* CatalogueListScreen::addButton() const { return page_->plusButton(); }

bool CatalogueListScreen::offersActions(const Catalogue& entry) const {
  if (!access_) return false;
  if (own_) return true;
  const auto& current = SessionState::shared()->currentStructure->id;
  return current.has_value() && entry.structureId == current;
}

void CatalogueListScreen::trigger(const QString& action, int row) {
  card_->trigger(page_->listView(), row, action);
}

void CatalogueListScreen::cardAction(const QString& action, const QModelIndex& index,
                                     const QRect& rect) {
  const Catalogue* shown = RecordListModel::recordAt<Catalogue>(index);
  if (!shown) return;
  const Catalogue entry = *shown;
  QPointer<CatalogueController> guard(controller_.get());
  if (action == QStringLiteral("edit")) {
    controller_->catalogueEdit.update([&entry](Catalogue& edited) { edited = entry; });
    if (router_) router_->push(kFormRoute);
  } else if (action == QStringLiteral("delete")) {
    openDeleteConfirmation(cardAnchor(page_->listView(), rect), [guard, entry] {
      if (!guard) return;
      startDetached(guard->deletedCatalogue(entry), "deletedCatalogue");
      guard->refreshApp();
      AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
    });
  }
}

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
