#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/interfaces/client_repository.h"
#include "domain/core/interfaces/structure_repository.h"
#include "domain/core/interfaces/synchronisation_repository.h"
#include "domain/core/interfaces/user_account_repository.h"
#include "domain/models/client.h"
#include "domain/models/contact_us_config.h"
#include "domain/models/structure.h"
#include "domain/models/user_account.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {

// The currency of a first structure, as the backend and the shop's other
// devices know it; the currency picker offers it as the franc CFA.
inline constexpr const char* kFirstCurrencyCode = "FCFA";
inline constexpr const char* kFirstCurrencyName = "Franc CFA";

// Sign-in, account and structure creation, the session records and the full
// synchronisation, for start-up, the login page, registration and the menu.
class LoginServices {
 public:
  // Finds its repositories in the service locator, registering its own where
  // none is registered yet.
  LoginServices();

  QCoro::Task<> loginUser(std::string identifier, std::string password, LoginResult result);
  // The owner's account, built from the arguments and created through the backend.
  QCoro::Task<UserAccount> createUserAccount(std::string apiObjetId, std::string firstName,
                                             std::string lastName, std::string phone,
                                             std::string profileImage, std::string password);
  // The first structure, stored and made the structure in use.
  QCoro::Task<std::optional<Structure>> createStructure(std::string apiObjetId, std::string name,
                                                        std::string email,
                                                        std::string urlMediaLogo,
                                                        std::string adresse);
  // A further structure; the structure in use does not change.
  QCoro::Task<std::optional<Structure>> createAnotherStructure(Structure structure);

  QCoro::Task<std::optional<UserAccount>> getLocalUser();
  // The structure in use, or an empty one.
  QCoro::Task<Structure> getLocalStructure();
  QCoro::Task<ContactUsConfig> getContactUsConfig();
  QCoro::Task<std::vector<Structure>> getAllStructures();
  QCoro::Task<std::vector<UserAccount>> getAllUser(Reading reading = Reading::AfterPull);
  QCoro::Task<std::vector<Client>> getAllClient(Reading reading = Reading::AfterPull);
  // The stored users and clients with these ids, as the store holds them now
  // (no pull).
  std::vector<UserAccount> storedUsers(const std::vector<std::int64_t>& ids) {
    return userAccount_->storedRecords(ids);
  }
  std::vector<Client> storedClients(const std::vector<std::int64_t>& ids) {
    return client_->storedRecords(ids);
  }
  std::vector<Structure> storedStructures(const std::vector<std::int64_t>& ids) {
    return structure_->storedRecords(ids);
  }

  // Every collection, then the structures and user accounts alone; see
  // SynchronisationRepository.
  QCoro::Task<FullSyncReport> syncAllData(SyncProgress progress);
  QCoro::Task<FullSyncReport> syncMinData(SyncProgress progress);
  // The structures and user accounts count as pulled for the session just
  // opened (a sign-in's syncMinData pulled them).
  static void sessionOpenedAfterSyncMin();

 private:
  std::shared_ptr<UserAccountRepository> userAccount_;
  std::shared_ptr<StructureRepository> structure_;
  std::shared_ptr<ClientRepository> client_;
  std::shared_ptr<SynchronisationRepository> synchronisation_;
};

}  // namespace zelvora
