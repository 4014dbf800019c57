#include "domain/providers/collections.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "domain/models/catalogue.h"
#include "domain/models/category.h"
#include "domain/models/client.h"
#include "domain/models/commande.h"
#include "domain/models/contact_us_config.h"
#include "domain/models/depense.h"
#include "domain/models/devis.h"
#include "domain/models/document_liee.h"
#include "domain/models/facture.h"
#include "domain/models/fourniseur.h"
#include "domain/models/mesure.h"
#include "domain/models/notes.h"
#include "domain/models/notification_message.h"
#include "domain/models/presence.h"
#include "domain/models/sale_rates.h"
#include "domain/models/site_config.h"
#include "domain/models/structure.h"
#include "domain/models/tache.h"
#include "domain/models/user_account.h"
#include "core/log.h"
#include "domain/providers/collection_exchange.h"
#include "domain/providers/password_changes.h"
#include "domain/providers/session_state.h"
#include "domain/providers/user_account_repository_impl.h"
#include "domain/store/catalogue_schema.h"
#include "domain/store/category_schema.h"
#include "domain/store/client_schema.h"
#include "domain/store/commande_schema.h"
#include "domain/store/contact_us_config_schema.h"
#include "domain/store/depense_schema.h"
#include "domain/store/devis_schema.h"
#include "domain/store/document_liee_schema.h"
#include "domain/store/equipement_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/fourniseur_schema.h"
#include "domain/store/mesure_schema.h"
#include "domain/store/notes_schema.h"
#include "domain/store/pending_change_schema.h"
#include "domain/store/notification_message_schema.h"
#include "domain/store/presence_schema.h"
#include "domain/store/sale_rates_schema.h"
#include "domain/store/site_config_schema.h"
#include "domain/store/structure_schema.h"
#include "domain/store/tache_schema.h"
#include "domain/store/user_account_schema.h"

namespace zelvora {
namespace {

// The session's current record of the type takes the reply's copy of it;
// none there, no refresh.
template <class R, const std::shared_ptr<R> SessionState::*Current,
          void (SessionState::*Update)(const R&)>
void refreshSession(const std::vector<R>& received) {
  const auto session = SessionState::shared();
  const auto& current = ((*session).*Current)->id;
  if (!current) return;
  for (const R& r : received) {
    if (r.id == current) {
      ((*session).*Update)(r);
      return;
    }
  }
}
constexpr auto refreshStructure = refreshSession<Structure, &SessionState::currentStructure,
                                                 &SessionState::updateSessionStructureInfo>;
constexpr auto refreshUser =
    refreshSession<UserAccount, &SessionState::currentUser, &SessionState::updateUsersSessionInfo>;

// The tokens never travel in a sync body, nor a password but one changed on
// this device and not yet accepted, which goes with its account's push.
void withChangedPassword(UserAccount& account) {
  const auto changes = PasswordChanges::shared(false);
  account.password = changes && account.id ? changes->held(*account.id) : std::nullopt;
}
void withoutCredentials(Json& account) {
  const auto password = account.find("password");
  if (password != account.end() && !(password->is_string() && !password->empty())) {
    account.erase(password);
  }
  account.erase("accessToken");
  account.erase("refreshToken");
}
void passwordsAccepted(const std::unordered_map<std::int64_t, std::int64_t>& versions) {
  if (const auto changes = PasswordChanges::shared(false)) changes->accepted(versions);
}

bool isService(const Equipement& e) { return e.equipementType == EquipementType::SERVICE; }
bool isProduct(const Equipement& e) { return e.equipementType == EquipementType::PRODUIT; }
// The products route is the backend's word for every kind but services.
bool isNotService(const Equipement& e) { return !isService(e); }
// A pushed product carries no selected quantity; the sale being made on this
// device keeps its own.
void withoutSelection(Equipement& e) { e.qteSelectionne = 0; }
void keepSelection(Equipement& received, const Equipement& stored) {
  received.qteSelectionne = stored.qteSelectionne;
}

constexpr std::string_view kRecordLine = "SynchronisationSmartRepositoryImpl ===> ";

// Products and services write the line of the collection's operation.
constexpr SyncRoute<Equipement> kServices{
    .logLine = "SynchronisationSmartRepositoryImpl ===> syncEquipementSchema",
    .path = "/api/sync/services",
    .carries = isService,
    .prepare = withoutSelection,
    .owns = isService,
    .keepLocal = keepSelection};
constexpr SyncRoute<Equipement> kProducts{
    .logLine = "SynchronisationSmartRepositoryImpl ===> syncEquipementSchema",
    .path = "/api/sync/equipements",
    .carries = isProduct,
    .prepare = withoutSelection,
    .owns = isNotService,
    .keepLocal = keepSelection};

QCoro::Task<std::int64_t> syncProductsAndServices(std::shared_ptr<CollectionExchange> exchange,
                                                  std::int64_t id) {
  SyncPush<Equipement> services;
  services.ids.push_back(id);
  SyncPush<Equipement> products = services;
  const SyncOutcome servicesDone = co_await exchange->run(kServices, std::move(services));
  const SyncOutcome productsDone = co_await exchange->run(kProducts, std::move(products));
  co_return servicesDone.size + productsDone.size;
}

QCoro::Task<std::int64_t> syncEveryProductAndService(std::shared_ptr<CollectionExchange> exchange) {
  // Named, not temporaries of the co_await expressions (GCC 12 destroys those twice).
  // Every request carries the pending local changes: no record is pushed for being stored.
  SyncPush<Equipement> services;
  SyncPush<Equipement> products;
  const SyncOutcome servicesDone = co_await exchange->run(kServices, std::move(services));
  const SyncOutcome productsDone = co_await exchange->run(kProducts, std::move(products));
  co_return servicesDone.size + productsDone.size;
}

// Whether a collection is pushed after each local change or only by the full
// synchronisation.
enum class Push { kEachChange, kFullSyncOnly };

// How one collection is declared. The route's log line comes from the
// operation; the full synchronisation travels the same route with no log line
// and no session refresh of its own.
template <class R>
struct Collection {
  std::string_view operation;
  const objectdb::CollectionSchema& (*schema)();
  // No path: the collection stays on the device.
  SyncRoute<R> route{};
  Push push = Push::kEachChange;
  // In place of the push and pull over `route` (products and services).
  decltype(CollectionEntry::sync) sync = nullptr;
  decltype(CollectionEntry::syncEveryStored) syncEveryStored = nullptr;
};

constexpr Push kFullSyncOnly = Push::kFullSyncOnly;

// The collections, in the order the database opens them and the full
// synchronisation runs. Adding one: an entry here and its schema file.
constexpr std::tuple kCollections{
    Collection<Catalogue>{"syncCatalogueSchema", CatalogueSchema, {.path = "/api/sync/catalogues"}},
    Collection<Client>{"syncClientSchema", ClientSchema, {.path = "/api/sync/clients"}},
    Collection<NotificationMessage>{"syncNotificationMessageSchema", NotificationMessageSchema,
                                    {.path = "/api/sync/notification_messages"}},
    Collection<Tache>{"syncTacheSchema", TacheSchema, {.path = "/api/sync/taches"}},
    Collection<Depense>{"syncDepenseSchema", DepenseSchema, {.path = "/api/sync/depenses"}},
    Collection<Devis>{"syncDevisSchema", DevisSchema, {.path = "/api/sync/devis"}, kFullSyncOnly},
    Collection<Structure>{"syncStructureSchema", StructureSchema,
                          {.path = "/api/sync/structures",
                           .withStructureId = false,
                           .refresh = refreshStructure}},
    Collection<UserAccount>{"syncUserAccountSchema", UserAccountSchema,
                            {.path = "/api/sync/user_accounts",
                             .prepare = withChangedPassword,
                             .scrub = withoutCredentials,
                             .received = UserAccountRepositoryImpl::withoutCredentials,
                             .refresh = refreshUser,
                             .accepted = passwordsAccepted}},
    Collection<Equipement>{"syncEquipementSchema", EquipementSchema, {}, Push::kEachChange,
                           syncProductsAndServices, syncEveryProductAndService},
    Collection<Facture>{"syncFactureSchema", FactureSchema, {.path = "/api/sync/factures"}},
    Collection<Commande>{"syncCommandeSchema", CommandeSchema, {.path = "/api/sync/commandes"}},
    Collection<DocumentLiee>{"syncDocumentLieeSchema", DocumentLieeSchema,
                             {.path = "/api/sync/document_liees"}, kFullSyncOnly},
    Collection<Mesure>{"syncMesureSchema", MesureSchema, {.path = "/api/sync/mesures"},
                       kFullSyncOnly},
    Collection<Fourniseur>{"syncFourniseurSchema", FourniseurSchema,
                           {.path = "/api/sync/fourniseurs"}},
    Collection<Category>{"syncCategorySchema", CategorySchema, {.path = "/api/sync/categories"}},
    Collection<Notes>{"syncNotesSchema", NotesSchema, {.path = "/api/sync/notes"}},
    Collection<Presence>{"syncPresenceSchema", PresenceSchema, {.path = "/api/sync/presences"}},
    Collection<ContactUsConfig>{"", ContactUsConfigSchema},
    Collection<SiteConfig>{"syncSiteConfigSchema", SiteConfigSchema,
                           {.path = "/api/sync/siteconfig"}, kFullSyncOnly},
    // The rates of the sales made on this device: never sent.
    Collection<SaleRates>{"", SaleRatesSchema},
};

template <class R>
constexpr const Collection<R>& declared() {
  return std::get<Collection<R>>(kCollections);
}

// The declared route as the per-record sync travels it (with its log line),
// or as the full synchronisation does (no log line, no session refresh): two
// routes, so that a full synchronisation's request waits for the per-record
// ones instead of joining them.
template <class R, bool PerRecord>
const SyncRoute<R>& routeOf() {
  static const std::string line = std::string(kRecordLine) + std::string(declared<R>().operation);
  static const SyncRoute<R> route = [] {
    SyncRoute<R> r = declared<R>().route;
    if (PerRecord) {
      r.logLine = line;
    } else {
      r.refresh = nullptr;
    }
    return r;
  }();
  return route;
}

template <class R>
QCoro::Task<std::int64_t> syncStored(std::shared_ptr<CollectionExchange> exchange,
                                     std::int64_t id) {
  SyncPush<R> push;
  push.ids.push_back(id);
  const SyncOutcome outcome = co_await exchange->run(routeOf<R, true>(), std::move(push));
  co_return outcome.size;
}

template <class R>
QCoro::Task<std::int64_t> syncEveryStored(std::shared_ptr<CollectionExchange> exchange) {
  SyncPush<R> push;  // the pending local changes, which every request carries
  const SyncOutcome outcome = co_await exchange->run(routeOf<R, false>(), std::move(push));
  co_return outcome.size;
}

template <class R>
constexpr CollectionEntry entryOf(const Collection<R>& c) {
  const bool travels = !c.route.path.empty();
  return CollectionEntry{
      .className = R::kClassName,
      .operation = c.operation,
      .schema = c.schema,
      .sync = c.sync ? c.sync : (travels && c.push == Push::kEachChange ? &syncStored<R> : nullptr),
      .syncEveryStored = c.syncEveryStored ? c.syncEveryStored
                                           : (travels ? &syncEveryStored<R> : nullptr)};
}

constexpr auto kEntries =
    std::apply([](const auto&... c) { return std::array{entryOf(c)...}; }, kCollections);

}  // namespace

std::span<const CollectionEntry> collections() { return kEntries; }

const CollectionEntry& collectionOf(std::string_view className) {
  for (const CollectionEntry& entry : kEntries) {
    if (entry.className == className) return entry;
  }
  throw std::out_of_range("no collection of " + std::string(className));
}

namespace {

// The records of a push split by the route of their kind: services to the
// services route, every other kind to the products route. A push of nothing
// is a pull of the route it was asked of.
QCoro::Task<SyncOutcome> pushByKind(std::shared_ptr<CollectionExchange> exchange,
                                    SyncPush<Equipement> push, bool askedOfServices) {
  SyncPush<Equipement> services;
  SyncPush<Equipement> products;
  for (Equipement& e : push.records) {
    (isService(e) ? services : products).records.push_back(std::move(e));
  }
  if (!push.ids.empty() || !push.anyIds.empty()) {
    // The kinds of the ids asked, read in one snapshot.
    objectdb::ObjectDb& db = exchange->database();
    const auto stored = db.collection<Equipement>();
    db.read([&](const objectdb::Txn& txn) {
      const auto split = [&](const std::vector<std::int64_t>& ids, auto member) {
        for (const std::int64_t id : ids) {
          const std::optional<Equipement> e = stored.get(txn, id);
          (((e && isService(*e)) ? services : products).*member).push_back(id);
        }
      };
      split(push.ids, &SyncPush<Equipement>::ids);
      split(push.anyIds, &SyncPush<Equipement>::anyIds);
    });
  }
  const auto empty = [](const SyncPush<Equipement>& p) {
    return p.records.empty() && p.ids.empty() && p.anyIds.empty();
  };
  const bool toServices = !empty(services) || (askedOfServices && empty(products));
  const bool toProducts = !empty(products) || (!askedOfServices && empty(services));
  SyncOutcome outcome;
  if (toServices) {
    SyncOutcome done = co_await exchange->run(kServices, std::move(services));
    outcome = std::move(done);
  }
  if (toProducts) {
    SyncOutcome done = co_await exchange->run(kProducts, std::move(products));
    outcome.size = done.size;
    outcome.storedIds.insert(outcome.storedIds.end(), done.storedIds.begin(), done.storedIds.end());
  }
  co_return outcome;
}

}  // namespace

QCoro::Task<SyncOutcome> pushProducts(std::shared_ptr<CollectionExchange> exchange,
                                      SyncPush<Equipement> push) {
  co_return co_await pushByKind(std::move(exchange), std::move(push), false);
}

QCoro::Task<SyncOutcome> pushServices(std::shared_ptr<CollectionExchange> exchange,
                                      SyncPush<Equipement> push) {
  co_return co_await pushByKind(std::move(exchange), std::move(push), true);
}

std::pair<std::size_t, std::size_t> carryPendingChanges(objectdb::ObjectDb& from,
                                                        objectdb::ObjectDb& to) {
  std::size_t found = 0;
  std::size_t copied = 0;
  const auto marks = from.collection<PendingChange>().getAll();
  to.write([&](objectdb::WriteTxn& out) {
    from.read([&](const objectdb::Txn& in) {
      for (PendingChange mark : marks) {
        if (!mark.collection || !mark.recordId) continue;
        ++found;
        bool done = false;
        bool copiedThis = false;
        try {
          std::apply(
              [&](const auto&... declared) {
                const auto copy = [&]<class R>(const Collection<R>&) {
                  if (done || R::kClassName != *mark.collection) return;
                  std::optional<R> record = from.collection<R>().get(in, *mark.recordId);
                  done = true;
                  if (!record) return;
                  to.collection<R>().put(out, *record);
                  copiedThis = true;
                };
                (copy(declared), ...);
              },
              kCollections);
        } catch (const std::exception& error) {
          logError("A pending change of " + *mark.collection + " could not be read: " +
                   error.what());
          continue;
        }
        if (!copiedThis) continue;
        ++copied;
        mark.id = std::nullopt;
        to.collection<PendingChange>().put(out, mark);
      }
    });
  });
  return {found, copied};
}

}  // namespace zelvora
