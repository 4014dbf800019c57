#pragma once

#include <QCoroTask>
#include <memory>

#include "domain/core/interfaces/synchronisation_repository.h"

namespace zelvora {

// Sign-in, account and structure creation, the session records and the full
// synchronisation, for start-up, the login page, registration and the menu.
class LoginServices {
 public:
  // Finds its repositories in the service locator, registering its own where
  // none is registered yet.
  LoginServices();

  // Every collection, then the structures and user accounts alone; see
  // SynchronisationRepository.
  QCoro::Task<FullSyncReport> syncAllData(SyncProgress progress);
  QCoro::Task<FullSyncReport> syncMinData(SyncProgress progress);

 private:
  std::shared_ptr<SynchronisationRepository> synchronisation_;
};

}  // namespace zelvora
