#include "domain/providers/synchronisation_smart_repository_impl.h"

#include <utility>

#include "core/config/http_clients.h"
#include "domain/models/catalogue.h"
#include "domain/models/category.h"
#include "domain/models/client.h"
#include "domain/models/commande.h"
#include "domain/models/depense.h"
#include "domain/models/facture.h"
#include "domain/models/fourniseur.h"
#include "domain/models/notes.h"
#include "domain/models/notification_message.h"
#include "domain/models/presence.h"
#include "domain/models/structure.h"
#include "domain/models/tache.h"
#include "domain/models/user_account.h"
#include "domain/providers/session_state.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {
namespace {

void refreshStructure(const std::vector<Structure>& received) {
  const auto session = SessionState::shared();
  const auto& current = session->currentStructure->id;
  if (!current) return;
  for (const Structure& s : received) {
    if (s.id == current) {
      session->updateSessionStructureInfo(s);
      return;
    }
  }
}

void refreshUser(const std::vector<UserAccount>& received) {
  const auto session = SessionState::shared();
  const auto& current = session->currentUser->id;
  if (!current) return;
  for (const UserAccount& u : received) {
    if (u.id == current) {
      session->updateUsersSessionInfo(u);
      return;
    }
  }
}

// Credentials never travel in a sync body.
void withoutCredentials(Json& account) {
  account.erase("password");
  account.erase("accessToken");
  account.erase("refreshToken");
}

bool isService(const Equipement& e) { return e.equipementType == EquipementType::SERVICE; }
bool isProduct(const Equipement& e) { return e.equipementType == EquipementType::PRODUIT; }
// A pushed product carries no selected quantity.
void withoutSelection(Equipement& e) { e.qteSelectionne = 0; }

#define ZELVORA_SYNC_LINE(operation) "SynchronisationSmartRepositoryImpl ===> " operation

// The synchronisation table: one line per collection.
constexpr SyncRoute<Structure> kStructures{.logLine = ZELVORA_SYNC_LINE("syncStructureSchema"),
                                           .path = "/api/sync/structures",
                                           .withStructureId = false,
                                           .refresh = refreshStructure};
constexpr SyncRoute<UserAccount> kUserAccounts{
    .logLine = ZELVORA_SYNC_LINE("syncUserAccountSchema"),
    .path = "/api/sync/user_accounts",
    .scrub = withoutCredentials,
    .received = UserAccountRepositoryImpl::withoutCredentials,
    .refresh = refreshUser};
constexpr SyncRoute<Client> kClients{.logLine = ZELVORA_SYNC_LINE("syncClientSchema"),
                                     .path = "/api/sync/clients"};
constexpr SyncRoute<Fourniseur> kFourniseurs{.logLine = ZELVORA_SYNC_LINE("syncFourniseurSchema"),
                                             .path = "/api/sync/fourniseurs"};
constexpr SyncRoute<Presence> kPresences{.logLine = ZELVORA_SYNC_LINE("syncPresenceSchema"),
                                         .path = "/api/sync/presences"};
constexpr SyncRoute<Tache> kTaches{.logLine = ZELVORA_SYNC_LINE("syncTacheSchema"),
                                   .path = "/api/sync/taches"};
constexpr SyncRoute<Notes> kNotes{.logLine = ZELVORA_SYNC_LINE("syncNotesSchema"),
                                  .path = "/api/sync/notes"};
constexpr SyncRoute<NotificationMessage> kNotificationMessages{
    .logLine = ZELVORA_SYNC_LINE("syncNotificationMessageSchema"),
    .path = "/api/sync/notification_messages"};
constexpr SyncRoute<Category> kCategories{.logLine = ZELVORA_SYNC_LINE("syncCategorySchema"),
                                          .path = "/api/sync/categories"};
constexpr SyncRoute<Catalogue> kCatalogues{.logLine = ZELVORA_SYNC_LINE("syncCatalogueSchema"),
                                           .path = "/api/sync/catalogues"};
constexpr SyncRoute<Commande> kCommandes{.logLine = ZELVORA_SYNC_LINE("syncCommandeSchema"),
                                         .path = "/api/sync/commandes"};
constexpr SyncRoute<Facture> kFactures{.logLine = ZELVORA_SYNC_LINE("syncFactureSchema"),
                                       .path = "/api/sync/factures"};
constexpr SyncRoute<Depense> kDepenses{.logLine = ZELVORA_SYNC_LINE("syncDepenseSchema"),
                                       .path = "/api/sync/depenses"};
constexpr SyncRoute<Equipement> kServices{.logLine = ZELVORA_SYNC_LINE("syncEquipementSchema"),
                                          .path = "/api/sync/services",
                                          .carries = isService,
                                          .prepare = withoutSelection};
constexpr SyncRoute<Equipement> kProducts{.logLine = ZELVORA_SYNC_LINE("syncEquipementSchema"),
                                          .path = "/api/sync/equipements",
                                          .carries = isProduct,
                                          .prepare = withoutSelection};

#undef ZELVORA_SYNC_LINE

}  // namespace

SynchronisationSmartRepositoryImpl::SynchronisationSmartRepositoryImpl(
    std::shared_ptr<objectdb::ObjectDb> database, std::shared_ptr<HttpClient> client)
    : database(database),
      exchange_(std::make_shared<CollectionExchange>(std::move(database), std::move(client))) {}

std::shared_ptr<HttpClient> SynchronisationSmartRepositoryImpl::quietClient() {
  return std::shared_ptr<HttpClient>(&HttpClients::quietClient(), [](HttpClient*) {});
}

template <class R>
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::pushStored(const SyncRoute<R>& route,
                                                                         std::int64_t id) {
  // Keeps the exchange alive however long the caller keeps this synchroniser.
  const std::shared_ptr<CollectionExchange> exchange = exchange_;
  SyncPush<R> push;
  push.ids.push_back(id);
  const SyncOutcome outcome = co_await exchange->run(route, std::move(push));
  co_return outcome.size;
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncStructureSchema(std::int64_t id) {
  return pushStored(kStructures, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncUserAccountSchema(
    std::int64_t id) {
  return pushStored(kUserAccounts, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncClientSchema(std::int64_t id) {
  return pushStored(kClients, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncFourniseurSchema(
    std::int64_t id) {
  return pushStored(kFourniseurs, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncPresenceSchema(std::int64_t id) {
  return pushStored(kPresences, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncTacheSchema(std::int64_t id) {
  return pushStored(kTaches, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncNotesSchema(std::int64_t id) {
  return pushStored(kNotes, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncNotificationMessageSchema(
    std::int64_t id) {
  return pushStored(kNotificationMessages, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncCategorySchema(std::int64_t id) {
  return pushStored(kCategories, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncCatalogueSchema(std::int64_t id) {
  return pushStored(kCatalogues, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncCommandeSchema(std::int64_t id) {
  return pushStored(kCommandes, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncFactureSchema(std::int64_t id) {
  return pushStored(kFactures, id);
}
QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncDepenseSchema(std::int64_t id) {
  return pushStored(kDepenses, id);
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncEquipementSchema(
    std::int64_t id) {
  const std::shared_ptr<CollectionExchange> exchange = exchange_;
  SyncPush<Equipement> services;
  services.ids.push_back(id);
  SyncPush<Equipement> products = services;
  const SyncOutcome servicesDone = co_await exchange->run(kServices, std::move(services));
  const SyncOutcome productsDone = co_await exchange->run(kProducts, std::move(products));
  co_return servicesDone.size + productsDone.size;
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncEquipements(
    std::vector<Equipement> list) {
  const std::shared_ptr<CollectionExchange> exchange = exchange_;
  SyncPush<Equipement> push;
  push.records = std::move(list);
  const SyncOutcome outcome = co_await exchange->run(kProducts, std::move(push));
  co_return outcome.size;
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::syncServices(
    std::vector<Equipement> list) {
  const std::shared_ptr<CollectionExchange> exchange = exchange_;
  SyncPush<Equipement> push;
  push.records = std::move(list);
  const SyncOutcome outcome = co_await exchange->run(kServices, std::move(push));
  co_return outcome.size;
}

QCoro::Task<std::int64_t> SynchronisationSmartRepositoryImpl::pushEveryEquipement() {
  const std::shared_ptr<CollectionExchange> exchange = exchange_;
  const SyncOutcome servicesDone = co_await exchange->run(kServices, {.everyStored = true});
  const SyncOutcome productsDone = co_await exchange->run(kProducts, {.everyStored = true});
  co_return servicesDone.size + productsDone.size;
}

QCoro::Task<std::vector<std::int64_t>> SynchronisationSmartRepositoryImpl::syncManyEquipementSchema(
    std::vector<std::int64_t> ids) {
  const std::shared_ptr<CollectionExchange> exchange = exchange_;
  SyncPush<Equipement> push;
  push.anyIds = std::move(ids);
  SyncOutcome outcome = co_await exchange->run(kProducts, std::move(push));
  co_return std::move(outcome.storedIds);
}

}  // namespace zelvora
