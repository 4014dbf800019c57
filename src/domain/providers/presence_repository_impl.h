#pragma once

#include "domain/core/interfaces/presence_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/presence_schema.h"

namespace zelvora {

// Attendance records: the frame without delete, with day numbers and the
// collaborator's record of the day created on its first reading.
class PresenceRepositoryImpl final : public RepositoryFrame<PresenceRepository, PresenceQuery> {
 public:
  // Whole days between 1970-01-01 00:00 UTC and `at` (milliseconds since the
  // epoch over 86,400,000, remainder dropped): the day changes at midnight
  // UTC, so east of UTC a check-in just after local midnight belongs to the
  // day before, as on every other device of the account.
  static std::int64_t dayNumber(const DateTime& at);

  QCoro::Task<Presence> findPresenceForDay(std::int64_t userAccountId,
                                           Reading reading = Reading::AfterPull) override;
  std::optional<Presence> storedPresenceForDay(std::int64_t userAccountId) override;
  QCoro::Task<std::optional<Presence>> findPresenceForHier(std::int64_t userAccountId) override;
  QCoro::Task<Presence> updateOrCreatePresenceForDay(std::int64_t userAccountId,
                                                     Presence presence) override;
  QCoro::Task<std::vector<Presence>> findAllPresences(std::int64_t userAccountId) override;
  std::int64_t getDayId() override;
  std::int64_t getLastDayId() override;

 protected:
  QCoro::Task<std::int64_t> insert(Presence& presence) override;
  QCoro::Task<std::int64_t> update(Presence& presence) override;

 private:
  // The newest stored record of the collaborator for the day, without a pull.
  std::optional<Presence> recordOfDay(std::int64_t userAccountId, std::int64_t dayId) const;
  // Today's record, stored when missing; no suspension between the read and
  // the insert, so two callers cannot both create it.
  Presence todayOrCreate(std::int64_t userAccountId);
};

}  // namespace zelvora
