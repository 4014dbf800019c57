/*
 * Serves sign-in, registration and synchronisation by handing the work to repositories shared
 * through the service locator. New accounts are filled in by UserAccountServices::newAccount and a
 * first structure is filled in here; created structures are then read back from the store by their
 * new id. A sign-in runs syncMinData first and then sessionOpenedAfterSyncMin, which relies on
 * that pull.
 */
#include "infrastructure/dal/services/login_services.h"

#include <utility>

#include "core/service_locator.h"
#include "domain/providers/client_repository_impl.h"
#include "domain/providers/presence_repository_impl.h"
#include "domain/providers/session_state.h"
#include "domain/providers/structure_repository_impl.h"
#include "domain/providers/synchronisation_repository_impl.h"
#include "infrastructure/dal/services/user_account_services.h"

namespace zelvora {
namespace {

// The full synchronisation registered, or one over the registered local
// database and synchroniser.
std::shared_ptr<SynchronisationRepository> sharedFullSynchronisation() {
  // The first caller creates and registers the synchronisation, and later ones share it. It is
  // built over the database registered at that moment, so the local store has to be open before
  // the first LoginServices is made.
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<SynchronisationRepository>()) return registered;
  const std::shared_ptr<objectdb::ObjectDb> database = registeredDatabase();
  return locator.put<SynchronisationRepository>(
      std::make_shared<SynchronisationRepositoryImpl>(database, sharedSynchroniser(database)));
}

// The first measure model of a new structure.
std::shared_ptr<ModelMesureEmbedded> armLength() {
  // A new object is made on each call, so structures do not share one model. Both ids start at 0,
  // since the structure gets its own id only from insertStructure, after this is built.
  return std::make_shared<ModelMesureEmbedded>(ModelMesureEmbedded{
      .id = 0,
      .structureId = 0,
      .titre = "Longueur de bras",
      .description =
          " longueur de pointe externe de l’épaule au poignet mesuré le long du côté extérieur.",
      .valeurMin = 0.0,
      .valeurMax = 200.0,
      .clientSexe = ClientSexe::MIXTE});
}

}  // namespace

LoginServices::LoginServices()
    : userAccount_(sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>()),
      structure_(sharedRepository<StructureRepository, StructureRepositoryImpl>()),
      client_(sharedRepository<ClientRepository, ClientRepositoryImpl>()),
      synchronisation_(sharedFullSynchronisation()) {
  // The returned pointer is dropped on purpose: the call is there to have a presence repository
  // registered in the locator, and this class never uses it.
  sharedRepository<PresenceRepository, PresenceRepositoryImpl>();
}

QCoro::Task<> LoginServices::loginUser(std::string identifier, std::string password,
                                       LoginResult result) {
  // A coroutine does not keep its object alive. This copy lives in the coroutine's frame, so the
  // repository outlasts the await even if the LoginServices is destroyed meanwhile; the other
  // awaiting methods do the same.
  const std::shared_ptr<UserAccountRepository> users = userAccount_;
  co_await users->loginUser(std::move(identifier), std::move(password), std::move(result));
}

QCoro::Task<UserAccount> LoginServices::createUserAccount(std::string apiObjetId,
                                                          std::string firstName,
                                                          std::string lastName, std::string phone,
                                                          std::string profileImage,
                                                          std::string password) {
  const std::shared_ptr<UserAccountRepository> users = userAccount_;
  // The colour depends on the first word only. For "Marie Claire" find gives 5 and the word is
  // "Marie"; without a space find gives npos and substr takes the whole name; a leading space
  // gives an empty word.
  const std::string firstWord = firstName.substr(0, firstName.find(' '));
  UserAccount account =
      UserAccountServices::newAccount(firstName, std::move(lastName), std::move(phone),
                                      UserRole::MANAGER, std::move(profileImage),
                                      std::move(password), firstWord);
  // newAccount has no parameter for this id, so it is set afterwards and before the account is
  // sent.
  account.apiObjetId = std::move(apiObjetId);
  co_return co_await users->createUserAccount(std::move(account));
}

QCoro::Task<std::optional<Structure>> LoginServices::createStructure(std::string apiObjetId,
                                                                     std::string name,
                                                                     std::string email,
                                                                     std::string urlMediaLogo,
                                                                     std::string adresse) {
  const std::shared_ptr<StructureRepository> structures = structure_;
  // Fields not named here keep their defaults. The measure list is built with the count and value
  // constructor, giving a list of one entry that holds the armLength model.
  Structure structure{
      .apiObjetId = std::move(apiObjetId),
      .email = std::move(email),
      .name = std::move(name),
      .urlMediaLogo = std::move(urlMediaLogo),
      .margeProduit = 10.0,
      .collaborateurCount = 0,
      .alertStock = 10,
      .modelMesures =
          std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>(1, armLength()),
      .currencyName = kFirstCurrencyName,
      .currencyCode = kFirstCurrencyCode,
      .adresse = std::move(adresse)};
  // structure is a local of the coroutine, so the reference stays valid while the insertion is
  // suspended. The answer is the record as stored, not this local, and is empty if the id is not
  // found.
  const std::int64_t id = co_await structures->insertStructure(structure);
  co_return structures->findStructureById(id);
}

QCoro::Task<std::optional<Structure>> LoginServices::createAnotherStructure(Structure structure) {
  const std::shared_ptr<StructureRepository> structures = structure_;
  // Differs from createStructure in the repository call alone: insertStructure would also make the
  // new structure the one in use.
  const std::int64_t id = co_await structures->insertAnotherStructure(structure);
  co_return structures->findStructureById(id);
}

QCoro::Task<std::optional<UserAccount>> LoginServices::getLocalUser() {
  // Nothing is awaited, so the task is already finished when the call returns and the member can
  // be used without a copy.
  co_return userAccount_->getLocalUser();
}

QCoro::Task<Structure> LoginServices::getLocalStructure() {
  co_return structure_->getCurrentStructure().value_or(Structure{});
}

QCoro::Task<ContactUsConfig> LoginServices::getContactUsConfig() {
  const std::shared_ptr<UserAccountRepository> users = userAccount_;
  co_return co_await users->getContactUsConfig();
}

QCoro::Task<std::vector<Structure>> LoginServices::getAllStructures() {
  const std::shared_ptr<StructureRepository> structures = structure_;
  co_return co_await structures->getAllStructure();
}

QCoro::Task<std::vector<UserAccount>> LoginServices::getAllUser(Reading reading) {
  const std::shared_ptr<UserAccountRepository> users = userAccount_;
  co_return co_await users->findAllUserAccounts(reading);
}

QCoro::Task<std::vector<Client>> LoginServices::getAllClient(Reading reading) {
  const std::shared_ptr<ClientRepository> clients = client_;
  co_return co_await clients->findAllClients(reading);
}

QCoro::Task<FullSyncReport> LoginServices::syncAllData(SyncProgress progress) {
  const std::shared_ptr<SynchronisationRepository> sync = synchronisation_;
  co_return co_await sync->syncAll(std::move(progress));
}

QCoro::Task<FullSyncReport> LoginServices::syncMinData(SyncProgress progress) {
  const std::shared_ptr<SynchronisationRepository> sync = synchronisation_;
  co_return co_await sync->syncMin(std::move(progress));
}

void LoginServices::sessionOpenedAfterSyncMin() {
  // Only marks the two collections as pulled; it neither pulls nor checks that a pull succeeded.
  // Call it after a successful syncMinData. Clients are not marked, as that synchronisation leaves
  // them out.
  pulledForSession(Structure::kClassName);
  pulledForSession(UserAccount::kClassName);
}

}  // namespace zelvora
