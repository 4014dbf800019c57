/*
 * Keeps two catalogue lists, the structure's own creations and the public entries, each beside a
 * display list filtered by its last search. Fetches and store reports change the full lists, then
 * run the search again to refill the display lists. Saves and deletions leave the lists alone:
 * they go to the services and wait on storeReported, while the handler set in the constructor
 * brings the change in. The controller may go away during a co_await, so coroutines that use it
 * afterwards test a QPointer first.
 */
#include "presentation/gestion_catalogues/controllers/catalogue_controller.h"

#include <QPointer>

#include <exception>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/navigator.h"
#include "presentation/core/save_flow.h"

namespace zelvora {
namespace {

std::string listText(const std::vector<Catalogue>& entries) {
  std::string text = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ", ";
    text += consoleText(entries[i]);
  }
  return text + "]";
}

// Looks for the text anywhere in the label, so "ob" finds "Robe". An entry without a label counts
// as an empty one and shows only when the search is empty.
std::vector<Catalogue> matching(const ObservableList<Catalogue>& all, const QString& text) {
  if (text.isEmpty()) return all.items();
  const QString needle = text.toLower();
  std::vector<Catalogue> found;
  for (const Catalogue& entry : all) {
    if (QString::fromStdString(entry.label.value_or("")).toLower().contains(needle)) {
      found.push_back(entry);
    }
  }
  return found;
}

}  // namespace

CatalogueController::CatalogueController(std::shared_ptr<CatalogueServices> catalogueServices,
                                         QObject* parent)
    : PageController(parent), services(std::move(catalogueServices)) {
  // Catalogues stored anywhere (a save, a deletion, a pull) take their place
  // in both lists; the searches in force stay.
  const std::shared_ptr<CatalogueRepository> repository =
      services ? services->catalogue : nullptr;
  // Without a repository nothing follows the store, and only the two fetches fill the full lists.
  if (!repository) return;
  StoreChanges::follow(this, [this, repository](const StoreReport& changes) {
    const std::function<std::vector<Catalogue>(const std::vector<std::int64_t>&)> read =
        [repository](const std::vector<std::int64_t>& ids) {
          return repository->storedRecords(ids);
        };
    const bool mine = applyStoreItems<Catalogue>(changes, listMesCreation, read,
                                                 liveInStructure<Catalogue>);
    // Both lists are updated before the test below, each with its own filter. One entry can belong
    // to both, so joining the two calls with || would skip this one whenever the first list had
    // changed.
    const bool shared = applyStoreItems<Catalogue>(
        changes, listCatalogue, read,
        [](const Catalogue& c) { return !c.deleteAt && c.isPublic == true; });
    // A report that touches neither list causes no new search and no repaint.
    if (!mine && !shared) return;
    searchMesCreation(mesCreationSearch_);
    searchCatalogue(catalogueSearch_);
    refreshApp();
  });
}

QCoro::Task<> CatalogueController::onReady() { co_await reloadBoth(); }

// The fetches run one after the other, and the second starts only if the controller outlived the
// first.
QCoro::Task<> CatalogueController::reloadBoth() {
  QPointer<CatalogueController> self(this);
  co_await getAllCatalogue();
  if (!self) co_return;
  co_await getAllMesCreation();
}

QCoro::Task<> CatalogueController::getAllMesCreation() {
  QPointer<CatalogueController> self(this);
  // The lambda holds the services themselves, so the fetch does not need the controller to stay
  // alive while it runs.
  FetchAll<Catalogue> fetch = [data = services] { return data->findAllMesCreations(); };
  std::vector<Catalogue> found = co_await fetchRecords(std::move(fetch), "getAllMesCreation");
  if (!self) co_return;
  listMesCreation.assignAll(std::move(found));
  // The search in force stays, as its field shows it.
  searchMesCreation(mesCreationSearch_);
  logLine("getAllCatalogue");
  logLine(listText(listMesCreation.items()));
}

QCoro::Task<> CatalogueController::getAllCatalogue() {
  QPointer<CatalogueController> self(this);
  FetchAll<Catalogue> fetch = [data = services] { return data->findAllCataloguesByPublic(); };
  std::vector<Catalogue> found = co_await fetchRecords(std::move(fetch), "getAllCatalogue");
  if (!self) co_return;
  listCatalogue.assignAll(std::move(found));
  searchCatalogue(catalogueSearch_);
  logLine("getAllCatalogue");
  logLine(listText(listCatalogue.items()));
}

// Needs a current structure in the session. The snapshot is made by turning that structure into a
// map and reading it back as a StructureEmbedded, so the entry carries its own copy, along with
// the current time and the structure's id.
Catalogue CatalogueController::toStore(const Catalogue& entry) {
  const Structure& structure = *SessionState::shared()->currentStructure;
  auto snapshot = std::make_shared<StructureEmbedded>(
      record::fromMap<StructureEmbedded>(record::toMap(structure)));
  return copyWith(entry, Clock::now(), std::move(snapshot), structure.id);
}

// The common end of both saves. The result is judged by the id alone: above 0 is stored, anything
// else is a failure.
QCoro::Task<bool> CatalogueController::finishSave(std::int64_t id) {
  QPointer<CatalogueController> self(this);
  // The lists follow the store's report of the save.
  co_await storeReported();
  if (!self) co_return false;
  if (id <= 0) {
    // Not stored: the form stays open with what was typed.
    CustomToast::errorToast();
    co_return false;
  }
  // The page, even while the toast of a failed try still shows.
  Navigator::instance().backPage();
  refresh();
  co_return true;
}

QCoro::Task<bool> CatalogueController::addNewCatalogue(Catalogue entry) {
  QPointer<CatalogueController> self(this);
  Catalogue copy = toStore(entry);
  // Stays 0 when the insert throws, so finishSave treats an exception like a refused save: error
  // toast, form left open.
  std::int64_t id = 0;
  try {
    id = co_await services->insertCatalogue(copy);
  } catch (const std::exception& e) {
    logError(std::string("addNewCatalogue: ") + e.what());
  }
  if (!self) co_return false;
  co_return co_await finishSave(id);
}

QCoro::Task<bool> CatalogueController::updateCatalogue(Catalogue entry) {
  QPointer<CatalogueController> self(this);
  // Held in a local because the overlay must be dismissed even when the controller is gone by the
  // time the update returns.
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  std::int64_t id = 0;
  try {
    id = co_await services->updateCatalogue(entry);
  } catch (const std::exception& e) {
    logError(std::string("updateCatalogue: ") + e.what());
  }
  if (!self) {
    overlay->dismiss();
    co_return false;
  }
  // The overlay stays up through finishSave, until the store has reported and the page has closed
  // or the error toast is shown.
  const bool stored = co_await finishSave(id);
  overlay->dismiss();
  co_return stored;
}

QCoro::Task<bool> CatalogueController::saveCatalogue(Catalogue entry) {
  // As a local of the coroutine, the hold lasts until the awaited save below has finished, not
  // just until its first suspension.
  const SaveHold hold = SaveHold::current();
  // An entry with an id is already stored and is updated as it is; one without goes through
  // toStore and is inserted.
  if (entry.id) co_return co_await updateCatalogue(std::move(entry));
  co_return co_await addNewCatalogue(std::move(entry));
}

// An exception from the service ends here as a log line, so it does not reach the detached task
// that runs the deletion.
QCoro::Task<> CatalogueController::deletedCatalogue(Catalogue entry) {
  QPointer<CatalogueController> self(this);
  try {
    co_await services->deleteCatalogue(entry);
  } catch (const std::exception& e) {
    logError(std::string("deletedCatalogue: ") + e.what());
  }
  if (!self) co_return;
  // The lists follow the store's report of the deletion.
  co_await storeReported();
}

// The text is kept because later fetches and store reports repeat the search with it.
void CatalogueController::searchMesCreation(const QString& text) {
  mesCreationSearch_ = text;
  listMesCreationDisplay.assignAll(matching(listMesCreation, text));
}

void CatalogueController::searchCatalogue(const QString& text) {
  catalogueSearch_ = text;
  listCatalogueDisplay.assignAll(matching(listCatalogue, text));
}

}  // namespace zelvora
