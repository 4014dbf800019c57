/*
 * Holds the products and product categories behind the equipment pages, along with the filters
 * over them. onReady loads the products, then the categories, and then takes over scanned codes;
 * after that, store reports keep both lists current. listEquipement and listCategory are the full
 * lists, and their display counterparts hold what the search texts and the chosen category let
 * through. New and edited products are both saved by store, which afterwards gives the forms a
 * fresh holder.
 */
#include "presentation/gestion_equipements/controllers/equipement_controller.h"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/service_locator.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/store_changes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/save_flow.h"
#include "presentation/main/controllers/menu_controller.h"

namespace zelvora {

// The chosen category starts with id -1, which searchEquipement takes to mean no category filter.
EquipementController::EquipementController(std::shared_ptr<EquipementServices> equipementServices,
                                           std::shared_ptr<CategoryServices> categories)
    : services(std::move(equipementServices)),
      categoryServices(std::move(categories)),
      listEquipement(makeRecordListModel<Equipement>(this)),
      listEquipementDisplay(new RecordListFilter(listEquipement, this)),
      equipementEdit(std::make_shared<Holder>(std::make_shared<Equipement>())),
      equipementSideForm(std::make_shared<Holder>(std::make_shared<Equipement>())),
      categorySelected(Category{.id = -1, .categoryType = CategoryType::PRODUIT}) {
  listEquipementDisplay->setSearchColumns({QStringLiteral("name"), QStringLiteral("codeBar"),
                                           QStringLiteral("codeNPIU"),
                                           QStringLiteral("description")});
  listEquipementDisplay->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
  // Only live products of the structure enter the list; equipment of another type is left out even
  // when the store reports it.
  followStoreRows<Equipement>(this, listEquipement, services ? services->equipement : nullptr,
                              [](const Equipement& e) {
                                return liveInStructure(e) &&
                                       e.equipementType == EquipementType::PRODUIT;
                              });
  // Categories need this second subscription because they sit in plain lists, which
  // followStoreRows above does not cover.
  StoreChanges::follow(this, [this](const StoreReport& changes) { applyStoreChanges(changes); });
}

void EquipementController::applyStoreChanges(const StoreReport& changes) {
  // A clear leaves only the "TOUTES" entry. It is handled before the changed ids, so a report
  // carrying both builds on the emptied list.
  if (changes.wasCleared(Category::kClassName)) {
    listCategory.assignAll({toutes()});
    listCategoryDisplay.assignAll({toutes()});
  }
  const auto& categories = changes.idsOf(Category::kClassName);
  if (categories.empty() || !categoryServices) return;
  const std::optional<std::int64_t> structureId = SessionState::shared()->currentStructure->id;
  // The changes are worked into a copy and assigned once at the end, so observers of listCategory
  // do not see a half-updated list.
  std::vector<Category> shown = listCategory.items();
  for (const Category& c :
       categoryServices->storedCategories({categories.begin(), categories.end()})) {
    // A category that was deleted, moved to another structure or given another type no longer
    // belongs, and is erased below if it was listed.
    const bool belongs = !c.deleteAt && c.structureId == structureId &&
                         c.categoryType == CategoryType::PRODUIT;
    // A known category is replaced where it stands, while a new one goes in second place so that
    // "TOUTES" stays first. New ids 5 and then 6 therefore end up as TOUTES, 6, 5.
    const auto at = std::find_if(shown.begin(), shown.end(),
                                 [&](const Category& s) { return s.id == c.id; });
    if (at != shown.end()) {
      if (belongs) {
        *at = c;
      } else {
        shown.erase(at);
      }
    } else if (belongs) {
      // After "TOUTES", newest change first.
      shown.insert(shown.empty() ? shown.end() : shown.begin() + 1, c);
    }
  }
  listCategory.assignAll(shown);
  // Filters again with the text still in the field, so a narrowed choice stays narrowed after the
  // update.
  filterCategories(categoryFieldController.text());
  refreshApp();
}

Category EquipementController::toutes() {
  return Category{.id = -1, .titre = "TOUTES", .categoryType = CategoryType::PRODUIT};
}

// The two loads run one after the other, and the controller may be destroyed during either, hence
// a test after each. The scan hook comes last, so codes scanned during loading are not delivered
// here.
QCoro::Task<> EquipementController::onReady() {
  QPointer<EquipementController> self(this);
  co_await getAllEquipement();
  if (!self) co_return;
  co_await getAllCategories();
  if (!self) co_return;
  if (auto menu = ServiceLocator::instance().find<MenuController>()) {
    menu->scanHook.set(this, [this](const std::string& code) { receiveCode(code); });
  }
}

// The code goes into the product held by equipementEdit. The side form's product gets it only
// while both share one holder, as they do after a save.
void EquipementController::receiveCode(const std::string& code) {
  const std::shared_ptr<Equipement> edited = equipementEdit->value();
  if (!edited) return;
  edited->codeBar = code;
  emit codeReceived(code);
  refreshApp();
}

QCoro::Task<> EquipementController::getAllCategories() {
  QPointer<EquipementController> self(this);
  const std::shared_ptr<CategoryServices> data = categoryServices;
  std::vector<Category> found;
  try {
    found = co_await data->findAllCategorysByType(CategoryType::PRODUIT);
  } catch (const std::exception& e) {
    logError("getAllCategories " + errorText(e));
  }
  if (!self) co_return;
  // Added after the read and outside the try block, so even a failed read leaves the "TOUTES"
  // choice.
  found.insert(found.begin(), toutes());
  listCategory.assignAll(found);
  listCategoryDisplay.assignAll(std::move(found));
  refreshApp();
}

QCoro::Task<> EquipementController::getAllEquipement() {
  QPointer<EquipementController> self(this);
  const std::shared_ptr<EquipementServices> data = services;
  AppLoadingOverlay::instance()->show("");
  // The products' ids, change times and categories; a record is built when
  // its card is drawn (and written to the console then).
  ListRows<Equipement> rows;
  try {
    rows = co_await data->findEquipementRows();
  } catch (const std::exception& e) {
    logError("getAllEquipement " + errorText(e));
  }
  // Closed before the test of self, because the overlay is shared by the application and has to go
  // even when the controller no longer exists.
  AppLoadingOverlay::instance()->dismiss();
  if (!self) co_return;
  // The search and the category filter in force stay, as their fields show them.
  listEquipement->setRows(loggedRows<Equipement>(
      std::move(rows), [](const Equipement& e) { logLine(consoleText(e)); }));
  logLine("getAllEquipement");
}

// Sets the current structure and the product type on a copy, leaving the form's record as typed.
// Without these two values the saved product would not pass the test that lets store reports into
// the list.
Equipement EquipementController::toStore(const Equipement& equipement) {
  Equipement copy = equipement;
  copy.structureId = SessionState::shared()->currentStructure->id;
  copy.equipementType = EquipementType::PRODUIT;
  return copy;
}

// Only an insert step is supplied: saveProduit handles new and edited products alike. The step
// captures the service and the opened stock by value, so it does not depend on the controller.
QCoro::Task<> EquipementController::store(std::shared_ptr<Equipement> equipement,
                                          bool saveAndBack, std::optional<StockOpened> opened) {
  const std::shared_ptr<EquipementServices> data = services;
  SaveSteps<Equipement> steps{
       .insert = [data, opened](Equipement& e) { return data->saveProduit(e, opened); },
       // The list takes the stored product (its row only; the store's report
       // does the same on every page that shows it).
       .stored = [this](const Equipement& e) { listEquipement->upsert(e); },
       .reset =
           [this] {
             // Both forms get the same new holder, and holdersReplaced tells those still showing
             // the old one to switch.
             auto fresh = std::make_shared<Holder>(std::make_shared<Equipement>());
             equipementEdit = fresh;
             equipementSideForm = fresh;
             emit holdersReplaced();
           },
       .back = saveAndBack,
       // A full category: nothing was stored, the form keeps the product as typed.
       .explain = [](const std::exception& e) -> std::optional<QString> {
         // Only a full category has its own text shown to the user; for other errors nullopt
         // leaves the message to saveRecord.
         if (dynamic_cast<const CategoryFull*>(&e)) return QString::fromUtf8(e.what());
         return std::nullopt;
       },
       .what = "addNewEquipement"};
  // Named: no temporary with a destructor in a co_await expression.
  Equipement record = toStore(equipement ? *equipement : Equipement{});
  co_await saveRecord(this, std::move(record), std::move(steps));
}

QCoro::Task<> EquipementController::addNewEquipement(std::shared_ptr<Equipement> equipement,
                                                     bool saveAndBack,
                                                     std::optional<StockOpened> opened) {
  co_await store(std::move(equipement), saveAndBack, opened);
}

// Differs from addNewEquipement only in that it goes back after the save in every case.
QCoro::Task<> EquipementController::updateEquipement(std::shared_ptr<Equipement> equipement,
                                                     std::optional<StockOpened> opened) {
  co_await store(std::move(equipement), true, opened);
}

QCoro::Task<> EquipementController::deletedEquipement(Equipement equipement) {
  QPointer<EquipementController> self(this);
  const std::shared_ptr<EquipementServices> data = services;
  // The row leaves the list before the store is asked; a product without an id has no row to
  // remove.
  if (equipement.id) listEquipement->remove(*equipement.id);
  try {
    co_await data->deleteProduit(equipement);
  } catch (const std::exception& e) {
    logError("deletedEquipement " + errorText(e));
  }
  if (!self) co_return;
  refreshApp();
}

// The category test and the text search apply together: with category 7 chosen and "vis" typed, a
// row must have categoryId 7 and contain "vis" in a searched column.
void EquipementController::searchEquipement(const QString& text) {
  const std::int64_t chosen = categorySelected.value().id.value_or(-1);
  if (chosen == -1) {
    listEquipementDisplay->setRowTest({});
  } else {
    // The category's id as the row holds it: no record built for rows read
    // with their category.
    RecordListModel* all = listEquipement;
    const int column = all->columnOf(QStringLiteral("categoryId"));
    // The chosen id is captured by value, so another choice takes effect only when this method
    // runs again, as chooseCategory makes it do.
    listEquipementDisplay->setRowTest([all, chosen, column](int row) {
      const QVariant id = all->data(all->index(row, column), RecordListModel::SortRole);
      // A product without a category gives an invalid value and is left out. Without the check it
      // would convert to 0 and could match a category with that id.
      return id.isValid() && id.toLongLong() == chosen;
    });
  }
  listEquipementDisplay->setSearchText(text);
}

void EquipementController::filterCategories(const QString& text) {
  if (text.isEmpty()) {
    listCategoryDisplay.assignAll(listCategory.items());
    return;
  }
  std::vector<Category> found;
  // The search starts from the full list each time, not from the last result, so shortening "boi"
  // to "bo" brings entries back. "TOUTES" is filtered like the others, and a category without a
  // title does not match.
  for (const Category& c : listCategory) {
    if (QString::fromStdString(c.titre.value_or("")).contains(text, Qt::CaseInsensitive)) {
      found.push_back(c);
    }
  }
  listCategoryDisplay.assignAll(std::move(found));
}

void EquipementController::chooseCategory(const Category& category) {
  categoryFieldController.setText(QString::fromStdString(category.titre.value_or("")));
  // The choice has to be set before searchEquipement, which reads it to build the row test. The
  // empty text passed there also drops the product search in force.
  categorySelected.set(category);
  searchEquipement(QString());
  clearSearches();
}

}  // namespace zelvora
