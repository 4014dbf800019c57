#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/client.h"
#include "infrastructure/dal/services/client_services.h"
#include "presentation/core/save_flow.h"

namespace zelvora {

// The clients of the current structure: the list and what is shown of it,
// the records of the full-page and side forms, saving, retyping and deleting.
class ClientController : public PageController {
  Q_OBJECT

 public:
  // The client a form opens with; the form edits a copy of it.
  using Holder = Observable<std::shared_ptr<Client>>;

  explicit ClientController(std::shared_ptr<ClientServices> services);

  QCoro::Task<> onReady() override;
  // Pulls, then shows the clients of the structure, newest change first; the
  // search in force (the one its field shows) stays.
  QCoro::Task<> getAllClient();
  // Saves a new client, or the edit of a stored one (which keeps its
  // createAt), under the current structure (saveRecord); its row is upserted,
  // both forms get one new empty client and a toast tells how it went
  // (leaving the form page first with `saveAndBack`).
  QCoro::Task<> addNewClient(std::shared_ptr<Client> client, bool saveAndBack = true);
  // Stores a type change made on a card.
  QCoro::Task<> updateClient(Client client);
  // Deletes logically; the card goes at once. The list follows the store's
  // reports (rows upserted or removed, newest change first).
  QCoro::Task<> deletedClient(Client client);
  // Clients whose name or e-mail holds `text`, ignoring case; all for "".
  void searchClient(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }

  // A new client of type PARTICULIER.
  static std::shared_ptr<Client> newClient();

  const std::shared_ptr<ClientServices> services;
  RecordListModel* const listClient;
  RecordListFilter* const listClientDisplay;
  Observable<bool> refreshFlag{false};
  std::shared_ptr<Holder> clientEdit;
  std::shared_ptr<Holder> clientSideForm;

 signals:
  // clientEdit and clientSideForm are now one new holder.
  void holdersReplaced();

 private:
  SaveSteps<Client> saveSteps();
};

}  // namespace zelvora
