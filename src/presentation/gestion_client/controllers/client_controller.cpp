/*
 * Loads, saves, deletes and filters the clients behind the client pages. `listClient` holds the
 * rows and `listClientDisplay` is a searched and sorted view of it, so the methods change the
 * first and the second follows. Database work goes through `services`, while saveRecord() and
 * deleteRecord() run the steps that the methods here put together. Coroutines copy the services
 * pointer before they wait, so it outlives the controller if need be.
 */
#include "presentation/gestion_client/controllers/client_controller.h"

#include <QPointer>
#include <exception>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/translation_store.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/save_flow.h"

namespace zelvora {
ClientController::ClientController(std::shared_ptr<ClientServices> clientServices)
    : services(std::move(clientServices)),
      listClient(makeRecordListModel<Client>(this)),
      listClientDisplay(new RecordListFilter(listClient, this)),
      clientEdit(std::make_shared<Holder>(newClient())),
      clientSideForm(std::make_shared<Holder>(newClient())) {
  listClientDisplay->setSearchColumns({QStringLiteral("nomComplet"), QStringLiteral("email")});
  listClientDisplay->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
  followStoreRows<Client>(this, listClient, services ? services->client : nullptr);
}

std::shared_ptr<Client> ClientController::newClient() {
  return std::make_shared<Client>(Client{.clientType = ClientType::PARTICULIER});
}

QCoro::Task<> ClientController::onReady() { co_await getAllClient(); }

QCoro::Task<> ClientController::getAllClient() {
  // The controller may be destroyed during the wait below; the QPointer then reads null.
  QPointer<ClientController> self(this);
  const std::shared_ptr<ClientServices> data = services;
  showProcessingOverlay();
  // The clients' ids and change times; a record is built when its card is
  // drawn (and written to the console then).
  ListRows<Client> clients;
  try {
    clients = co_await data->findClientRows();
  } catch (const std::exception& e) {
    // After a failure `clients` stays empty, and setRows() below then empties the list.
    logError("getAllClient " + errorText(e));
  }
  // Comes before the check on `self`, so the overlay is taken down even when the controller is
  // gone.
  hideProcessingOverlay();
  if (!self) co_return;
  listClient->setRows(
      loggedRows<Client>(std::move(clients), [](const Client& c) { logLine(consoleText(c)); }));
  logLine("getAllClient");
}

QCoro::Task<> ClientController::addNewClient(std::shared_ptr<Client> client, bool saveAndBack) {
  // Works on a copy, so the caller's record keeps its structure id. A null client becomes a blank
  // one of type PARTICULIER.
  Client copy = client ? *client : *newClient();
  // Replaces any structure id the client had; a current structure must be set in the session by
  // then.
  copy.structureId = SessionState::shared()->currentStructure->id;
  SaveSteps<Client> steps = saveSteps();
  steps.reset = [this] {
    // One new holder serves both forms. The signal comes last, so that listeners already find the
    // new holders when they look.
    auto fresh = std::make_shared<Holder>(newClient());
    clientEdit = fresh;
    clientSideForm = fresh;
    emit holdersReplaced();
  };
  steps.back = saveAndBack;
  steps.what = "addNewClient";
  co_await saveRecord(this, std::move(copy), std::move(steps));
}

// Sets no `reset` and no `back` and leaves the structure id alone, unlike addNewClient().
QCoro::Task<> ClientController::updateClient(Client client) {
  SaveSteps<Client> steps = saveSteps();
  steps.what = "updateClient";
  co_await saveRecord(this, std::move(client), std::move(steps));
}

// The steps common to adding and updating. The storage calls hold the services themselves, but
// `stored` uses the controller, whose list it updates.
SaveSteps<Client> ClientController::saveSteps() {
  const std::shared_ptr<ClientServices> data = services;
  return {.insert = [data](Client& c) { return data->insertClient(c); },
          .update = [data](Client& c) { return data->updateClient(c); },
          .stored = [this](const Client& c) { listClient->upsert(c); }};
}

QCoro::Task<> ClientController::deletedClient(Client client) {
  const std::shared_ptr<ClientServices> data = services;
  DeleteSteps<Client> steps{.dropShown = [this](std::int64_t id) { listClient->remove(id); },
                            .remove = [data](Client& c) { return data->deleteClient(c); },
                            .what = "deletedClient"};
  const bool open = co_await deleteRecord(this, std::move(client), std::move(steps));
  // refreshApp() runs on this controller, so it is called only when deleteRecord() returns true.
  if (open) refreshApp();
}

// Changes only the filtered view; the rows in `listClient` stay, so an emptied search needs no new
// load.
void ClientController::searchClient(const QString& text) { listClientDisplay->setSearchText(text); }

}  // namespace zelvora
