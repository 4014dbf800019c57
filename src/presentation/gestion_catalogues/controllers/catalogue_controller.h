#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/catalogue.h"
#include "infrastructure/dal/services/catalogue_services.h"

namespace zelvora {

// The catalogue pages' controller: the structure's own creations, the public
// catalogue of every structure, the search over their descriptions, and the
// entries the two forms edit (the form page's and the desktop side form's).
class CatalogueController : public PageController {
  Q_OBJECT

 public:
  explicit CatalogueController(std::shared_ptr<CatalogueServices> services,
                               QObject* parent = nullptr);

  QCoro::Task<> onReady() override;

  QCoro::Task<> getAllMesCreation();
  QCoro::Task<> getAllCatalogue();
  // Stores a new public entry of the current structure with its snapshot,
  // reloads both lists and leaves the form. An entry that was not stored
  // shows the error toast and the form stays. True once stored.
  QCoro::Task<bool> addNewCatalogue(Catalogue entry);
  // Stores the edited entry as it is (its creation date, owner and
  // visibility stay), reloads and leaves the form; a failed store shows the
  // error toast and the form stays. True once stored.
  QCoro::Task<bool> updateCatalogue(Catalogue entry);
  // The form's save: a new entry or an edited one.
  QCoro::Task<bool> saveCatalogue(Catalogue entry);
  QCoro::Task<> deletedCatalogue(Catalogue entry);
  // The entries whose description holds `text`, ignoring case; all of them
  // for an empty text.
  void searchMesCreation(const QString& text);
  void searchCatalogue(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }

  // The entry a new save stores for `entry`.
  static Catalogue toStore(const Catalogue& entry);

  const std::shared_ptr<CatalogueServices> services;

  ObservableList<Catalogue> listMesCreation;
  ObservableList<Catalogue> listMesCreationDisplay;
  ObservableList<Catalogue> listCatalogue;
  ObservableList<Catalogue> listCatalogueDisplay;
  Observable<bool> refreshFlag{false};
  Observable<Catalogue> catalogueEdit;
  Observable<Catalogue> catalogueSideForm;

 private:
  QCoro::Task<> reloadBoth();
  QCoro::Task<bool> finishSave(std::int64_t id);

  QString mesCreationSearch_;
  QString catalogueSearch_;
};

}  // namespace zelvora
