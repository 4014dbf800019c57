#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/equipement.h"
#include "infrastructure/dal/services/equipement_services.h"

namespace zelvora {

// The services pages' controller: the structure's services, the search over
// their name and description, and the services the two forms edit (the form
// page's `serviceEdit` and the desktop panel's `serviceSideForm`).
class ServicesController : public PageController {
  Q_OBJECT

 public:
  explicit ServicesController(std::shared_ptr<EquipementServices> services,
                              QObject* parent = nullptr);

  QCoro::Task<> onReady() override;

  // Reloads `listServices` and shows what the search in force keeps of it.
  QCoro::Task<> getAllEquipement();
  // Stores the record as a service of the current structure (a new one, or
  // an edited one under its id, which keeps its creation date) through
  // saveRecord; the list shows every service with it first, a toast reports,
  // and both forms get a new empty service. The list follows the store's
  // reports (the search in force stays).
  QCoro::Task<> addNewEquipement(Equipement service, bool saveAndBack = true);
  // Marks the service deleted in the shown lists at once, deletes it
  // logically; the lists follow the store's report and show every service,
  // the search field emptied.
  QCoro::Task<> deletedEquipement(Equipement service);
  // The services whose name or description holds `text`, ignoring case; all
  // of them for an empty text.
  void searchEquipement(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }
  // The form page's service. Once a save has run, both forms share one
  // holder, so the desktop panel shows it too.
  void setServiceEdit(const Equipement& service);

  // The record the save stores for `service`.
  static Equipement toStore(const Equipement& service);

  const std::shared_ptr<EquipementServices> equipementServices;

  ObservableList<Equipement> listServices;
  ObservableList<Equipement> listServicesDisplay;
  Observable<bool> refreshFlag{false};
  Observable<Equipement> serviceEdit;
  Observable<Equipement> serviceSideForm;

 private:
  // Every service shows (the search dropped, its field emptied), `stored`
  // first in place of its old row.
  void showAll(const Equipement& stored);

  bool shared_ = false;
  QString searchText_;
};

}  // namespace zelvora
