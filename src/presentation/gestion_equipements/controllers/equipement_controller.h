#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "infrastructure/dal/store_report.h"
#include "domain/models/category.h"
#include "domain/models/equipement.h"
#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/core/text_editing_controller.h"

namespace zelvora {

// The products of the current structure: the list and what is shown of it
// (search over name, codes and description, and the category filter), the
// product of the form page (`equipementEdit`) and of the desktop side form
// (`equipementSideForm`), saving and deleting, and the codes a phone relays.
class EquipementController : public PageController {
  Q_OBJECT

 public:
  // The product a form opens with; the form edits a copy of it.
  using Holder = Observable<std::shared_ptr<Equipement>>;

  EquipementController(std::shared_ptr<EquipementServices> services,
                       std::shared_ptr<CategoryServices> categoryServices);

  // Loads the products, then the categories, then takes the scan callback:
  // a relayed code goes into the product of the form page.
  QCoro::Task<> onReady() override;
  // "TOUTES", then the structure's product categories, in the filter.
  QCoro::Task<> getAllCategories();
  // Pulls, then shows the products of the structure (newest change first);
  // the search and the category filter in force stay.
  QCoro::Task<> getAllEquipement();
  // Stores the product of a form (new, or an edit under its id, which keeps
  // its creation date) with its category's count through saveRecord: its row
  // is upserted, both forms get one new empty product and a toast tells how it
  // went (closing the form page first with `saveAndBack`). A full category
  // refuses it with its message, the form keeping what was typed. With
  // `opened` (the stock figures the form opened with), an edit stores the
  // stock change typed, not the form's figures.
  QCoro::Task<> addNewEquipement(std::shared_ptr<Equipement> equipement, bool saveAndBack = true,
                                 std::optional<StockOpened> opened = std::nullopt);
  // The same for an edit on the form page, which always closes it.
  QCoro::Task<> updateEquipement(std::shared_ptr<Equipement> equipement,
                                 std::optional<StockOpened> opened = std::nullopt);
  // Deletes logically (the card goes at once).
  QCoro::Task<> deletedEquipement(Equipement equipement);
  // Products whose name, code, product code or description holds `text`
  // (ignoring case), within the chosen category unless it is "TOUTES".
  void searchEquipement(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }
  // The category filter's suggestions: the titles holding `text`, ignoring case.
  void filterCategories(const QString& text);
  // A suggestion chosen: the field shows its title, the list the whole
  // category, and the search field empties.
  void chooseCategory(const Category& category);
  // A relayed code: into the product the form page opens with, and into the
  // open forms on it (codeReceived): the form page's, and the side form's
  // once it shares the form page's holder.
  void receiveCode(const std::string& code);

  // The store's report for the category filter, which follows its
  // categories (the product rows follow it through followStoreRows).
  void applyStoreChanges(const StoreReport& changes);

  // The filter's entry for every category.
  static Category toutes();
  // The record the save stores for `equipement`.
  static Equipement toStore(const Equipement& equipement);

  const std::shared_ptr<EquipementServices> services;
  const std::shared_ptr<CategoryServices> categoryServices;
  RecordListModel* const listEquipement;
  RecordListFilter* const listEquipementDisplay;
  Observable<bool> refreshFlag{false};
  std::shared_ptr<Holder> equipementEdit;
  std::shared_ptr<Holder> equipementSideForm;
  ObservableList<Category> listCategory;
  ObservableList<Category> listCategoryDisplay;
  Observable<Category> categorySelected;
  TextEditingController categoryFieldController;

 signals:
  // equipementEdit and equipementSideForm are now one new holder.
  void holdersReplaced();
  // A relayed code for the open forms on equipementEdit.
  void codeReceived(const std::string& code);

 private:
  QCoro::Task<> store(std::shared_ptr<Equipement> equipement, bool saveAndBack,
                      std::optional<StockOpened> opened);
};

}  // namespace zelvora
