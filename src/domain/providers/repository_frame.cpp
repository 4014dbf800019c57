/*
 * Finds or builds the shared services the repositories rely on, and runs their synchronisation.
 * Pushes and pulls go through pushWhenOnline(), which checks connectivity and logs failures
 * instead of throwing. Pulls made once per session are tracked by a gate per collection: whoever
 * claims it pulls and opens it, the others wait on it.
 */
#include "domain/providers/repository_frame.h"

#include <string>
#include <unordered_map>

#include "core/async_gate.h"
#include "core/config/http_options.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/store_only_reads.h"
#include "domain/providers/synchronisation_smart_repository_impl.h"
#include "platform/network/tcp_connectivity_probe.h"

namespace zelvora {
namespace {

// The pulls made for one session, by collection: the gate opens when the pull ends.
struct SessionPulls {
  std::uint64_t session = 0;
  // Gates are shared so that a waiter still holds its own after a new session clears the map.
  std::unordered_map<std::string, std::shared_ptr<AsyncGate>> started;
};

// The pulls of the current session; those of an earlier one are forgotten.
SessionPulls& sessionPulls() {
  static SessionPulls pulls;  // UI thread only
  const std::uint64_t session = SessionState::shared()->sessionNumber();
  // The session is compared at each access, so a change of session needs no separate reset.
  if (pulls.session != session) {
    pulls.session = session;
    pulls.started.clear();
  }
  return pulls;
}

}  // namespace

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
  // Unlike the other lookups, nothing is built by default: a database must be registered before a
  // repository is constructed.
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

// The view is used after suspensions, so the characters it points to must outlive the task; the
// frame passes the record type's class name constant.
QCoro::Task<> pushWhenOnline(std::shared_ptr<SynchronisationSmartRepository> synchroniser,
                             std::string_view className, std::int64_t id) {
  // A pull alone, asked by a read that takes the store as it is.
  if (id == 0 && StoreOnlyReads::active()) co_return;
  try {
    const std::shared_ptr<ConnectivityProbe> probe = connectivityProbe();
    if (co_await probe->isConnected()) {
      co_await synchroniser->sync(className, id);
    } else {
      // Offline, the record keeps its pending mark and the synchroniser is told instead of asked
      // to sync.
      synchroniser->unreachable();
    }
  } catch (const std::exception& e) {
    logError(errorText(e));
  } catch (...) {
    logError("unknown error");
  }
}

QCoro::Task<> pullOncePerSession(std::shared_ptr<SynchronisationSmartRepository> synchroniser,
                                 std::string_view className) {
  if (StoreOnlyReads::active()) co_return;
  if (const std::shared_ptr<AsyncGate> gate = claimSessionPull(className)) {
    // Errors end inside this call, so the gate opens after a failed or offline pull too; otherwise
    // the waiters would hang. Such a pull still counts for the session.
    co_await pushWhenOnline(std::move(synchroniser), className, 0);
    gate->open();
    co_return;
  }
  // No claim means the entry exists, and nothing suspends in between, so at() finds it. The copied
  // pointer keeps the gate alive during the wait.
  const std::shared_ptr<AsyncGate> started = sessionPulls().started.at(std::string(className));
  co_await started->wait();
}

std::shared_ptr<AsyncGate> claimSessionPull(std::string_view className) {
  // try_emplace() leaves an existing gate alone; a new entry is null until the assignment below,
  // with no suspension before it.
  auto [at, first] = sessionPulls().started.try_emplace(std::string(className));
  if (!first) return nullptr;
  at->second = std::make_shared<AsyncGate>();
  return at->second;
}

void pulledForSession(std::string_view className) {
  auto gate = std::make_shared<AsyncGate>();
  gate->open();
  // The gate is stored already open, so later reads in this session return at once.
  sessionPulls().started.insert_or_assign(std::string(className), std::move(gate));
}

}  // namespace zelvora
