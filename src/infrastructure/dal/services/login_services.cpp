#include "infrastructure/dal/services/login_services.h"

#include <utility>

#include "core/service_locator.h"
#include "domain/providers/synchronisation_repository_impl.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"

namespace zelvora {
namespace {

std::shared_ptr<SynchronisationSmartRepositoryImpl> smartSynchroniser() {
  ServiceLocator& locator = ServiceLocator::instance();
  auto smart = std::dynamic_pointer_cast<SynchronisationSmartRepositoryImpl>(
      locator.isRegistered<SynchronisationSmartRepository>()
          ? locator.find<SynchronisationSmartRepository>()
          : nullptr);
  if (!smart) {
    smart = std::make_shared<SynchronisationSmartRepositoryImpl>(locator.find<objectdb::ObjectDb>());
    locator.put<SynchronisationSmartRepository>(smart);
  }
  return smart;
}

}  // namespace

LoginServices::LoginServices() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (!locator.isRegistered<SynchronisationRepository>()) {
    locator.put<SynchronisationRepository>(
        std::make_shared<SynchronisationRepositoryImpl>(smartSynchroniser()));
  }
  synchronisation_ = locator.find<SynchronisationRepository>();
}

QCoro::Task<FullSyncReport> LoginServices::syncAllData(SyncProgress progress) {
  const std::shared_ptr<SynchronisationRepository> sync = synchronisation_;
  co_return co_await sync->syncAll(std::move(progress));
}

QCoro::Task<FullSyncReport> LoginServices::syncMinData(SyncProgress progress) {
  const std::shared_ptr<SynchronisationRepository> sync = synchronisation_;
  co_return co_await sync->syncMin(std::move(progress));
}

}  // namespace zelvora

// Placeholders until the account and structure repositories are wired in.
namespace zelvora {

QCoro::Task<> LoginServices::loginUser(std::string, std::string, LoginResult) { co_return; }
QCoro::Task<UserAccount> LoginServices::createUserAccount(std::string, std::string, std::string,
                                                          std::string, std::string, std::string) {
  co_return UserAccount{};
}
QCoro::Task<std::optional<Structure>> LoginServices::createStructure(std::string, std::string,
                                                                     std::string, std::string,
                                                                     std::string) {
  co_return std::nullopt;
}
QCoro::Task<std::optional<Structure>> LoginServices::createAnotherStructure(Structure) {
  co_return std::nullopt;
}
QCoro::Task<std::optional<UserAccount>> LoginServices::getLocalUser() { co_return std::nullopt; }
QCoro::Task<Structure> LoginServices::getLocalStructure() { co_return Structure{}; }
QCoro::Task<ContactUsConfig> LoginServices::getContactUsConfig() { co_return ContactUsConfig{}; }
QCoro::Task<std::vector<Structure>> LoginServices::getAllStructures() { co_return {}; }
QCoro::Task<std::vector<UserAccount>> LoginServices::getAllUser() { co_return {}; }
QCoro::Task<std::vector<Client>> LoginServices::getAllClient() { co_return {}; }

}  // namespace zelvora
