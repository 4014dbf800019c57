/*
 * Keeps three lists of categories, one per type, and the records the forms edit. Each list has a
 * filter that searches and sorts what is shown; records enter the lists from the full fetch, from
 * the store's reports and from a finished save. The coroutines hold their own pointer to the
 * services and check that the controller still exists after a wait before they touch its lists.
 * Forms read the holders, which a save replaces with one new holder and a change of tab only
 * refills.
 */
#include "presentation/gestion_categories/controllers/category_controller.h"

#include <QPointer>
#include <exception>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/save_flow.h"

namespace zelvora {
namespace {

// Limits the search to these two columns; the filter gets its parent from the caller and is owned
// by it.
RecordListFilter* searchedOn(RecordListModel* list, QObject* parent) {
  auto* shown = new RecordListFilter(list, parent);
  shown->setSearchColumns({QStringLiteral("titre"), QStringLiteral("description")});
  return shown;
}

}  // namespace

// The filters are built from the lists, so the lists have to stay declared before them in the
// class.
CategoryController::CategoryController(std::shared_ptr<CategoryServices> categoryServices)
    : services(std::move(categoryServices)),
      listCategoryProduit(makeRecordListModel<Category>(this)),
      listCategoryServices(makeRecordListModel<Category>(this)),
      listUnite(makeRecordListModel<Category>(this)),
      listCategoryProduitDisplay(searchedOn(listCategoryProduit, this)),
      listCategoryServicesDisplay(searchedOn(listCategoryServices, this)),
      listUniteDisplay(searchedOn(listUnite, this)),
      categoryEdit(std::make_shared<Holder>(std::make_shared<Category>())),
      categorySideForm(std::make_shared<Holder>(std::make_shared<Category>())) {
  for (CategoryType type : {CategoryType::PRODUIT, CategoryType::SERVICE, CategoryType::UNITE}) {
    displayOf(type)->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
    // Ties each list to the store's reports. The condition lets in only live records of the
    // structure with this list's type, so a record of another type does not turn up here. Without
    // services, a null store is passed.
    followStoreRows<Category>(
        this, listOf(type), services ? services->category : nullptr,
        [type](const Category& c) { return liveInStructure(c) && c.categoryType == type; },
        [this] { refresh(); });
  }
}

QCoro::Task<> CategoryController::onReady() { co_await getAllCategories(); }

RecordListModel* CategoryController::listOf(CategoryType type) const {
  switch (type) {
    case CategoryType::PRODUIT:
      return listCategoryProduit;
    case CategoryType::SERVICE:
      return listCategoryServices;
    // Everything other than the two named types falls to the units, in displayOf as well.
    default:
      return listUnite;
  }
}

RecordListFilter* CategoryController::displayOf(CategoryType type) const {
  switch (type) {
    case CategoryType::PRODUIT:
      return listCategoryProduitDisplay;
    case CategoryType::SERVICE:
      return listCategoryServicesDisplay;
    default:
      return listUniteDisplay;
  }
}

// Fetches the types one after the other and replaces each list as soon as its answer is there. A
// failed fetch is logged and gives that type an empty list, and the next types are still fetched.
QCoro::Task<> CategoryController::getAllCategories() {
  QPointer<CategoryController> self(this);
  // A copy of the shared pointer, which keeps the services alive through the waits even if the
  // controller goes.
  const std::shared_ptr<CategoryServices> data = services;
  for (CategoryType type : {CategoryType::PRODUIT, CategoryType::SERVICE, CategoryType::UNITE}) {
    std::vector<Category> found;
    try {
      found = co_await data->findAllCategorysByType(type);
    } catch (const std::exception& e) {
      logError("getAllCategories " + errorText(e));
    }
    // listOf reads members, so this test has to come before it on each round.
    if (!self) co_return;
    listOf(type)->setRecords(std::move(found));
  }
  refresh();
}

QCoro::Task<> CategoryController::addNewCategory(std::shared_ptr<Category> category,
                                                 bool saveAndBack) {
  const std::shared_ptr<CategoryServices> data = services;
  // Both arms give a Category by value, so `source` is a copy that lives until the coroutine ends.
  // A null argument is treated as an empty record.
  const Category& source = category ? *category : Category{};
  const auto structureId = SessionState::shared()->currentStructure->id;
  // Stamps the record with the current time and structure; a count or capacity that is not set
  // becomes 0.
  Category copy = copyWith(source, Clock::now(), source.qteItem.value_or(0),
                           source.maxItem.value_or(0), structureId);
  // An edit goes through the update, which keeps createAt and the product
  // count the form does not own.
  SaveSteps<Category> steps{
      .insert = [data](Category& c) { return data->insertCategory(c); },
      .update = [data](Category& c) { return data->updateCategory(c); },
      .stored =
          [this](const Category& c) {
            for (CategoryType type :
                 {CategoryType::PRODUIT, CategoryType::SERVICE, CategoryType::UNITE}) {
              // An edit may have changed the type. A record turned from PRODUIT into SERVICE
              // leaves the other two lists here and is then upserted into the services. One
              // without a type is taken out of all three and lands among the units.
              if (c.id && c.categoryType != type) listOf(type)->remove(*c.id);
            }
            listOf(c.categoryType.value_or(CategoryType::UNITE))->upsert(c);
          },
      .reset =
          [this] {
            // From here on both forms share one holder, so setting it through either member
            // changes what both show.
            auto fresh = std::make_shared<Holder>(std::make_shared<Category>());
            categoryEdit = fresh;
            categorySideForm = fresh;
            // Sent after both members are replaced, so a listener that reads them gets the new
            // holder.
            emit holdersReplaced();
          },
      .back = saveAndBack,
      .what = "addNewCategory"};
  co_await saveRecord(this, std::move(copy), std::move(steps));
}

// The record is taken by value because it is used after the coroutine may have been suspended,
// when a reference could have outlived its target.
QCoro::Task<> CategoryController::deletedCategory(Category category) {
  QPointer<CategoryController> self(this);
  const std::shared_ptr<CategoryServices> data = services;
  if (category.id) {
    // Removing the id from all three lists makes this independent of the record's type, and doing
    // it before the wait takes the row away without waiting for the store.
    for (CategoryType type : {CategoryType::PRODUIT, CategoryType::SERVICE, CategoryType::UNITE}) {
      listOf(type)->remove(*category.id);
    }
  }
  try {
    co_await data->deleteCategory(category);
  } catch (const std::exception& e) {
    logError("deletedCategory " + errorText(e));
  }
  if (!self) co_return;
  refreshApp();
}

void CategoryController::search(const QString& text) {
  // Only the filter of the selected tab changes; the others keep their own search text.
  displayOf(typeSelected.value())->setSearchText(text);
}

void CategoryController::selectType(CategoryType type) {
  typeSelected.set(type);
  // One record goes to both holders, so an edit made through one form is seen by the other. The
  // holders stay the same objects, which is why holdersReplaced is not emitted.
  auto fresh = std::make_shared<Category>();
  categorySideForm->set(fresh);
  categoryEdit->set(fresh);
}

}  // namespace zelvora
