#include "domain/providers/synchronisation_repository_impl.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/error_text.h"
#include "core/log.h"
#include "domain/models/catalogue.h"
#include "domain/models/category.h"
#include "domain/models/client.h"
#include "domain/models/commande.h"
#include "domain/models/depense.h"
#include "domain/models/devis.h"
#include "domain/models/document_liee.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/models/fourniseur.h"
#include "domain/models/mesure.h"
#include "domain/models/notes.h"
#include "domain/models/notification_message.h"
#include "domain/models/presence.h"
#include "domain/models/site_config.h"
#include "domain/models/structure.h"
#include "domain/models/tache.h"
#include "domain/models/user_account.h"
#include "domain/providers/pending_changes.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {
namespace {

// Credentials never travel in a sync body.
void withoutCredentials(Json& account) {
  account.erase("password");
  account.erase("accessToken");
  account.erase("refreshToken");
}

// The step writes its own log line; the routes write none.
constexpr SyncRoute<Catalogue> kCatalogues{.path = "/api/sync/catalogues"};
constexpr SyncRoute<Client> kClients{.path = "/api/sync/clients"};
constexpr SyncRoute<NotificationMessage> kNotificationMessages{
    .path = "/api/sync/notification_messages"};
constexpr SyncRoute<Tache> kTaches{.path = "/api/sync/taches"};
constexpr SyncRoute<Depense> kDepenses{.path = "/api/sync/depenses"};
constexpr SyncRoute<Devis> kDevis{.path = "/api/sync/devis"};
constexpr SyncRoute<Structure> kStructures{.path = "/api/sync/structures",
                                           .withStructureId = false};
constexpr SyncRoute<UserAccount> kUserAccounts{
    .path = "/api/sync/user_accounts",
    .scrub = withoutCredentials,
    .received = UserAccountRepositoryImpl::withoutCredentials};
constexpr SyncRoute<Facture> kFactures{.path = "/api/sync/factures"};
constexpr SyncRoute<Commande> kCommandes{.path = "/api/sync/commandes"};
constexpr SyncRoute<DocumentLiee> kDocumentLiees{.path = "/api/sync/document_liees"};
constexpr SyncRoute<Mesure> kMesures{.path = "/api/sync/mesures"};
constexpr SyncRoute<Fourniseur> kFourniseurs{.path = "/api/sync/fourniseurs"};
constexpr SyncRoute<Category> kCategories{.path = "/api/sync/categories"};
constexpr SyncRoute<Notes> kNotes{.path = "/api/sync/notes"};
constexpr SyncRoute<Presence> kPresences{.path = "/api/sync/presences"};
constexpr SyncRoute<SiteConfig> kSiteConfigs{.path = "/api/sync/siteconfig"};

// The collections whose local changes the backend must accept.
constexpr std::string_view kCollections[] = {
    Catalogue::kClassName, Client::kClassName,     NotificationMessage::kClassName,
    Tache::kClassName,     Depense::kClassName,    Devis::kClassName,
    Structure::kClassName, UserAccount::kClassName, Equipement::kClassName,
    Facture::kClassName,   Commande::kClassName,   DocumentLiee::kClassName,
    Mesure::kClassName,    Fourniseur::kClassName, Category::kClassName,
    Notes::kClassName,     Presence::kClassName,   SiteConfig::kClassName};

void stepLine(std::string_view name) {
  logLine("synchronisation0001 ===> " + std::string(name));
}

}  // namespace

SynchronisationRepositoryImpl::SynchronisationRepositoryImpl(
    std::shared_ptr<SynchronisationSmartRepositoryImpl> smart)
    : database(smart->database), smart_(std::move(smart)) {}

template <class R>
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::pushEvery(const SyncRoute<R>& route,
                                                                   const char* name) {
  stepLine(name);
  const std::shared_ptr<CollectionExchange> exchange = smart_->exchange();
  const SyncOutcome outcome = co_await exchange->run(route, {.everyStored = true});
  co_return outcome.size;
}

QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncCatalogueSchema() {
  return pushEvery(kCatalogues, "syncCatalogueSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncClientSchema() {
  return pushEvery(kClients, "syncClientSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncNotificationMessageSchema() {
  return pushEvery(kNotificationMessages, "syncNotificationMessageSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncTacheSchema() {
  return pushEvery(kTaches, "syncTacheSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncDepenseSchema() {
  return pushEvery(kDepenses, "syncDepenseSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncDevisSchema() {
  return pushEvery(kDevis, "syncDevisSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncStructureSchema() {
  return pushEvery(kStructures, "syncStructureSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncUserAccountSchema() {
  return pushEvery(kUserAccounts, "syncUserAccountSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncEquipementSchema() {
  stepLine("syncEquipementSchema");
  const std::shared_ptr<SynchronisationSmartRepositoryImpl> smart = smart_;
  co_return co_await smart->pushEveryEquipement();
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncFactureSchema() {
  return pushEvery(kFactures, "syncFactureSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncCommandeSchema() {
  return pushEvery(kCommandes, "syncCommandeSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncDocumentLieeSchema() {
  return pushEvery(kDocumentLiees, "syncDocumentLieeSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncMesureSchema() {
  return pushEvery(kMesures, "syncMesureSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncFourniseurSchema() {
  return pushEvery(kFourniseurs, "syncFourniseurSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncCategorySchema() {
  return pushEvery(kCategories, "syncCategorySchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncNotesSchema() {
  return pushEvery(kNotes, "syncNotesSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncPresenceSchema() {
  return pushEvery(kPresences, "syncPresenceSchema");
}
QCoro::Task<std::int64_t> SynchronisationRepositoryImpl::syncSiteConfigSchema() {
  return pushEvery(kSiteConfigs, "syncSiteConfigSchema");
}

QCoro::Task<FullSyncReport> SynchronisationRepositoryImpl::run(const StepLine* steps,
                                                               std::size_t count,
                                                               SyncProgress progress) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  // Measured once, before the first push; a failure here fails the whole run.
  const auto total = static_cast<double>(
      db->read([&](const objectdb::Txn& txn) { return db->sizeInBytes(txn); }));
  if (progress) progress(0.0);
  FullSyncReport report;
  for (std::size_t i = 0; i < count; ++i) {
    try {
      const std::int64_t size = co_await (this->*steps[i].step)();
      if (progress) progress(total > 0 ? static_cast<double>(size) * 100.0 / total : 0.0);
    } catch (const std::exception& e) {
      logError(errorText(e));
      report.failedSteps.emplace_back(steps[i].name);
    }
  }
  db->read([&](const objectdb::Txn& txn) {
    for (const std::string_view collection : kCollections) {
      if (!PendingChanges::of(txn, collection).empty()) {
        report.pendingCollections.emplace_back(collection);
      }
    }
  });
  co_return report;
}

#define ZELVORA_STEP(name) StepLine{#name, &SynchronisationRepositoryImpl::name}

QCoro::Task<FullSyncReport> SynchronisationRepositoryImpl::syncAll(SyncProgress progress) {
  static constexpr StepLine kSteps[] = {
      ZELVORA_STEP(syncCatalogueSchema),    ZELVORA_STEP(syncClientSchema),
      ZELVORA_STEP(syncNotificationMessageSchema), ZELVORA_STEP(syncTacheSchema),
      ZELVORA_STEP(syncDepenseSchema),      ZELVORA_STEP(syncDevisSchema),
      ZELVORA_STEP(syncStructureSchema),    ZELVORA_STEP(syncUserAccountSchema),
      ZELVORA_STEP(syncEquipementSchema),   ZELVORA_STEP(syncFactureSchema),
      ZELVORA_STEP(syncCommandeSchema),     ZELVORA_STEP(syncDocumentLieeSchema),
      ZELVORA_STEP(syncMesureSchema),       ZELVORA_STEP(syncFourniseurSchema),
      ZELVORA_STEP(syncCategorySchema),     ZELVORA_STEP(syncNotesSchema),
      ZELVORA_STEP(syncPresenceSchema),     ZELVORA_STEP(syncSiteConfigSchema)};
  co_return co_await run(kSteps, std::size(kSteps), std::move(progress));
}

QCoro::Task<FullSyncReport> SynchronisationRepositoryImpl::syncMin(SyncProgress progress) {
  static constexpr StepLine kSteps[] = {ZELVORA_STEP(syncStructureSchema),
                                        ZELVORA_STEP(syncUserAccountSchema)};
  co_return co_await run(kSteps, std::size(kSteps), std::move(progress));
}

#undef ZELVORA_STEP

}  // namespace zelvora
