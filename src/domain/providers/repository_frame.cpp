#include "domain/providers/repository_frame.h"

#include "core/config/http_options.h"
#include "core/error_text.h"
#include "core/log.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "platform/network/tcp_connectivity_probe.h"

namespace zelvora {

std::shared_ptr<ConnectivityProbe> connectivityProbe() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<ConnectivityProbe>()) return registered;
  return locator.put<ConnectivityProbe>(
      std::make_shared<TcpConnectivityProbe>(HttpOptions::fromSettings()));
}

std::shared_ptr<QSettings> registeredPreferences() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto existing = locator.find<QSettings>()) return existing;
  return locator.put(std::make_shared<QSettings>());
}

std::shared_ptr<objectdb::ObjectDb> registeredDatabase() {
  auto database = ServiceLocator::instance().find<objectdb::ObjectDb>();
  if (!database) throw ServiceNotFound("no local database is registered");
  return database;
}

std::shared_ptr<SynchronisationSmartRepository> sharedSynchroniser(
    const std::shared_ptr<objectdb::ObjectDb>& database) {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<SynchronisationSmartRepository>()) return registered;
  return locator.put<SynchronisationSmartRepository>(
      std::make_shared<SynchronisationSmartRepositoryImpl>(database));
}

QCoro::Task<> pushWhenOnline(std::shared_ptr<SynchronisationSmartRepository> synchroniser,
                             std::string_view className, std::int64_t id) {
  try {
    const std::shared_ptr<ConnectivityProbe> probe = connectivityProbe();
    if (co_await probe->isConnected()) co_await synchroniser->sync(className, id);
  } catch (const std::exception& e) {
    logError(errorText(e));
  } catch (...) {
    logError("unknown error");
  }
}

}  // namespace zelvora
