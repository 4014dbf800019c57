#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/category.h"
#include "infrastructure/dal/services/category_services.h"

namespace zelvora {

// The categories of products and services and the units of the current
// structure: the three lists and what each shows, the tab chosen, the record
// of the full-page forms (`categoryEdit`) and of the desktop side form
// (`categorySideForm`), saving and deleting.
class CategoryController : public PageController {
  Q_OBJECT

 public:
  // The category a form opens with; the form edits a copy of it.
  using Holder = Observable<std::shared_ptr<Category>>;

  explicit CategoryController(std::shared_ptr<CategoryServices> services);

  QCoro::Task<> onReady() override;
  // Pulls, then shows every record of the three kinds (newest change first);
  // the search in force stays.
  QCoro::Task<> getAllCategories();
  // Stores a new record, or the edit of a stored one under its id, with the
  // current structure and a count and capacity of 0 when it has none
  // (saveRecord): its row is upserted, both forms get one new holder of an
  // empty record and a toast tells how it went (closing the form page first
  // with `saveAndBack`). The lists follow the store's reports.
  QCoro::Task<> addNewCategory(std::shared_ptr<Category> category, bool saveAndBack = true);
  // Deletes logically (the card goes at once).
  QCoro::Task<> deletedCategory(Category category);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }
  // Records of one kind whose title or description holds `text`, ignoring case.
  void searchCategoryProduit(const QString& text) { listCategoryProduitDisplay->setSearchText(text); }
  void searchCategoryServices(const QString& text) {
    listCategoryServicesDisplay->setSearchText(text);
  }
  void searchUnite(const QString& text) { listUniteDisplay->setSearchText(text); }
  // The search of the selected tab.
  void search(const QString& text);
  // A tab tap: the kind shown, and one new empty record for both forms.
  void selectType(CategoryType type);

  // The full and shown lists of a kind.
  RecordListModel* listOf(CategoryType type) const;
  RecordListFilter* displayOf(CategoryType type) const;

  const std::shared_ptr<CategoryServices> services;
  RecordListModel* const listCategoryProduit;
  RecordListModel* const listCategoryServices;
  RecordListModel* const listUnite;
  RecordListFilter* const listCategoryProduitDisplay;
  RecordListFilter* const listCategoryServicesDisplay;
  RecordListFilter* const listUniteDisplay;
  Observable<bool> refreshFlag{false};
  std::shared_ptr<Holder> categoryEdit;
  Observable<CategoryType> typeSelected{CategoryType::PRODUIT};
  std::shared_ptr<Holder> categorySideForm;

 signals:
  // categoryEdit and categorySideForm are now one new holder.
  void holdersReplaced();
};

}  // namespace zelvora
