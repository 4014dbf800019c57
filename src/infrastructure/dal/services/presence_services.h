/*
 * Forwards attendance reads and writes to the shared PresenceRepository, adding a log line before
 * a day's record is saved and a fallback record where none is stored.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/providers/presence_repository_impl.h"
#include "domain/providers/user_account_repository_impl.h"

namespace zelvora {

// Attendance.
class PresenceServices {
 public:
  PresenceServices() : presence(sharedRepository<PresenceRepository, PresenceRepositoryImpl>()) {
    // Called for its effect alone: it makes sure a user account repository is registered, and the
    // pointer it returns is not kept.
    sharedRepository<UserAccountRepository, UserAccountRepositoryImpl>();
  }

  QCoro::Task<Presence> findPresenceForDay(std::int64_t userId,
                                           Reading reading = Reading::AfterPull) {
    return presence->findPresenceForDay(userId, reading);
  }
  // Today's record as stored (no pull, none created): what a page that follows the store reads.
  Presence storedPresenceForDay(std::int64_t userId) const {
    // With nothing stored for user 7, the answer is a default Presence whose userAccountId is 7.
    // It is not saved, so reading it leaves the store unchanged.
    return presence->storedPresenceForDay(userId).value_or(Presence{.userAccountId = userId});
  }
  QCoro::Task<std::optional<Presence>> findPresenceForHier(std::int64_t userId) {
    return presence->findPresenceForHier(userId);
  }
  QCoro::Task<std::vector<Presence>> findAllPresences(std::int64_t userId) {
    return presence->findAllPresences(userId);
  }
  QCoro::Task<std::int64_t> updatePresence(Presence& p) { return presence->updatePresence(p); }
  QCoro::Task<Presence> updateOrCreatePresenceForDay(std::int64_t userId, Presence p) {
    // The log line comes before the call because p is moved away there and could be empty
    // afterwards.
    logLine(consoleText(p));
    return presence->updateOrCreatePresenceForDay(userId, std::move(p));
  }

  const std::shared_ptr<PresenceRepository> presence;
};

}  // namespace zelvora
