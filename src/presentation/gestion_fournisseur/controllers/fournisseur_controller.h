#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/fourniseur.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "presentation/core/save_flow.h"

class QWidget;

namespace zelvora {

// The suppliers of the current structure: the list and what is shown of it,
// the records of the full-page and side forms, saving and deleting. The
// operations keep the names the pages call them by.
class FournisseurController : public PageController {
  Q_OBJECT

 public:
  using Holder = Observable<std::shared_ptr<Fourniseur>>;

  explicit FournisseurController(std::shared_ptr<FourniseurServices> services);

  QCoro::Task<> onReady() override;
  // Pulls, then shows the suppliers; the search in force stays.
  QCoro::Task<> getAllFournisseur();
  // Saves a new supplier under the current structure (a stored one keeps its
  // createAt) through saveRecord: its row upserted, a toast tells how it went (leaving the form page first with
  // `saveAndBack`) and gives both forms one new empty supplier.
  QCoro::Task<> addNewUserAccount(std::shared_ptr<Fourniseur> fournisseur, bool saveAndBack = true);
  // Saves an edited supplier, which keeps its createAt, and leaves the form page.
  QCoro::Task<> updateUserAccount(std::shared_ptr<Fourniseur> fournisseur);
  QCoro::Task<> deletedUserAccount(Fourniseur fournisseur);
  // Suppliers whose name or address holds `text`, ignoring case; all for "".
  void searchUserAccount(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }
  // "Commander": the supplier's products, then the supplier order dialog.
  QCoro::Task<> commander(Fourniseur fournisseur, QWidget* context);

  const std::shared_ptr<FourniseurServices> services;
  RecordListModel* const listFournisseur;
  RecordListFilter* const listFournisseurDisplay;
  Observable<bool> refreshFlag{false};
  std::shared_ptr<Holder> fournisseurEdit;
  std::shared_ptr<Holder> fournisseurSideForm;

 signals:
  void holdersReplaced();
 private:
  SaveSteps<Fourniseur> saveSteps();

};

}  // namespace zelvora
