/*
 * Loads, searches, saves and deletes the services of the current structure for the list and the
 * forms. listServices holds the full set and listServicesDisplay what the search in force keeps of
 * it, so a change to the first has to be followed by a search or a copy into the second. Store
 * reports arrive through followStoreItems and repeat the remembered search. The work that waits
 * runs in coroutines, and those that touch members after a wait first check that the controller
 * still exists.
 */
#include "presentation/gestion_services/controllers/services_controller.h"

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
#include "presentation/core/save_flow.h"
#include "presentation/core/show_matching.h"

namespace zelvora {
namespace {

// Gives "[a, b]" for two services and "[]" for none; used for the log.
std::string listText(const std::vector<Equipement>& services) {
  std::string text = "[";
  for (std::size_t i = 0; i < services.size(); ++i) {
    if (i > 0) text += ", ";
    text += consoleText(services[i]);
  }
  return text + "]";
}

// The record with this id, marked deleted in place; whether one was found.
bool markDeleted(ObservableList<Equipement>& list, std::int64_t id, const DateTime& now) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A row without an id never equals the wanted one, so it is passed over.
    if (list[i].id != id) continue;
    Equipement marked = list[i];
    marked.deleteAt = now;
    marked.updateAt = now;
    list.set(i, std::move(marked));
    return true;
  }
  return false;
}

}  // namespace

ServicesController::ServicesController(std::shared_ptr<EquipementServices> services,
                                       QObject* parent)
    : PageController(parent), equipementServices(std::move(services)) {
  // Services changed elsewhere (or pulled) take their place; the search stays.
  followStoreItems<Equipement>(
      this, listServices, equipementServices ? equipementServices->equipement : nullptr,
      [](const Equipement& e) {
        return liveInStructure(e) && e.equipementType == EquipementType::SERVICE;
      },
      [this] {
        // The report changes the full list only; searching again with the remembered text brings
        // the shown list in line.
        searchEquipement(searchText_);
        refresh();
      });
}

QCoro::Task<> ServicesController::onReady() { co_await getAllEquipement(); }

QCoro::Task<> ServicesController::getAllEquipement() {
  QPointer<ServicesController> self(this);
  // The lambda holds its own shared pointer, so the data service outlives the controller if the
  // page closes during the fetch.
  FetchAll<Equipement> fetch = [data = equipementServices] { return data->findAllServices(); };
  std::vector<Equipement> found = co_await fetchRecords(std::move(fetch), "getAllEquipement");
  // The controller may have been destroyed during the wait; no member may be touched before this
  // check.
  if (!self) co_return;
  // Replaced as a whole: overlapping reloads never add to each other.
  listServices.assignAll(std::move(found));
  searchEquipement(searchText_);
  logLine("getAllEquipement");
  logLine(listText(listServices.items()));
}

// Needs a current structure in the session, since its id is read without a test. The structure,
// the type, the margin and the stock alert are overwritten whatever the form held.
Equipement ServicesController::toStore(const Equipement& service) {
  const auto& structureId = SessionState::shared()->currentStructure->id;
  Equipement copy = record::copyWith(service, record::with<&Equipement::structureId>(structureId),
                                     record::with<&Equipement::equipementType>(EquipementType::SERVICE),
                                     record::with<&Equipement::margeProduit>(0.0),
                                     record::with<&Equipement::qteAlertStock>(std::int64_t{0}));
  // An edit keeps the date the service was created.
  if (!copy.id || !copy.createAt) copy.createAt = Clock::now();
  return copy;
}

QCoro::Task<> ServicesController::addNewEquipement(Equipement service, bool saveAndBack) {
  // Copied out so that the insert and update steps reach the store without going through the
  // controller.
  const std::shared_ptr<EquipementServices> data = equipementServices;
  Equipement copy = toStore(service);
  // Stored before: an update keeps createAt, where an insert would stamp it anew.
  SaveSteps<Equipement> steps{
      .insert = [data](Equipement& e) { return data->insertEquipement(e); },
      .update = [data](Equipement& e) { return data->updateEquipement(e); },
      .stored = [this](const Equipement& e) { showAll(e); },
      .reset =
          [this] {
            // From here on setServiceEdit writes to both form holders.
            shared_ = true;
            // Emitted even when the holder was empty: the forms' typed values go too.
            serviceEdit.update([](Equipement& e) { e = Equipement{}; });
            serviceSideForm.update([](Equipement& e) { e = Equipement{}; });
          },
      .back = saveAndBack,
      .what = "addNewEquipement"};
  co_await saveRecord(this, std::move(copy), std::move(steps));
}

void ServicesController::showAll(const Equipement& stored) {
  std::vector<Equipement> all = listServices.items();
  // The old row goes before the new one is put first, so an edit does not show twice: with ids 4,
  // 7, 9, storing 7 gives 7, 4, 9. Rows without an id are kept.
  std::erase_if(all, [&](const Equipement& e) { return e.id && e.id == stored.id; });
  all.insert(all.begin(), stored);
  // Emptied before the lists change, because a later store report searches with this text again
  // and would otherwise hide services.
  searchText_.clear();
  clearSearches();
  // The copy has to come before the move on the next line, which empties the local vector.
  listServices.assignAll(all);
  listServicesDisplay.assignAll(std::move(all));
}

void ServicesController::setServiceEdit(const Equipement& service) {
  serviceEdit.set(service);
  if (shared_) serviceSideForm.set(service);
}

// The service is taken by value: the coroutine needs it after its waits, and this unmarked copy is
// what a failed deletion puts back.
QCoro::Task<> ServicesController::deletedEquipement(Equipement service) {
  QPointer<ServicesController> self(this);
  // The card goes at once, before the store reports the deletion.
  if (service.id) {
    const DateTime now = Clock::now();
    markDeleted(listServicesDisplay, *service.id, now);
    markDeleted(listServices, *service.id, now);
  }
  // Stays false when the store throws, so an exception takes the same path as a refused deletion.
  bool deleted = false;
  try {
    deleted = co_await equipementServices->deleteEquipement(service);
  } catch (const std::exception& e) {
    logError(std::string("deletedEquipement: ") + e.what());
  }
  if (!self) co_return;
  // The list follows the store's report; every service shows again. A
  // deletion that failed gives the card back.
  if (deleted) {
    co_await storeReported();
  } else if (service.id) {
    // Only the full list is restored here; the shown list is filled from it below.
    for (std::size_t i = 0; i < listServices.size(); ++i) {
      if (listServices[i].id == service.id) listServices.set(i, service);
    }
  }
  // A second check, because waiting for the store's report may also outlast the controller.
  if (!self) co_return;
  searchText_.clear();
  clearSearches();
  listServicesDisplay.assignAll(listServices.items());
  // Flips the flag the list screen is bound to, which makes it lay out its rows again.
  refreshApp();
}

void ServicesController::searchEquipement(const QString& text) {
  // Remembered so that reloads and store reports can repeat the same search.
  searchText_ = text;
  showMatching(listServicesDisplay, listServices, text,
               [](const Equipement& service, const QString& needle) {
                 return textHolds(service.name, needle) || textHolds(service.description, needle);
               });
}

}  // namespace zelvora
