#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "domain/core/interfaces/record_repository.h"
#include "domain/models/presence.h"

namespace zelvora {

// Attendance records, one per collaborator and day number (whole days since
// 1970-01-01 00:00 UTC); there is no delete.
class PresenceRepository : public RecordRepository<Presence> {
 public:
  // The frame's insert; also today's dayId and the current structure.
  QCoro::Task<std::int64_t> insertPresence(Presence& presence) { return insert(presence); }
  // Renews updateAt; createAt and dayId only when empty.
  QCoro::Task<std::int64_t> updatePresence(Presence& presence) { return update(presence); }
  // Today's record of the collaborator, created on the first reading of the day.
  virtual QCoro::Task<Presence> findPresenceForDay(std::int64_t userAccountId,
                                                   Reading reading = Reading::AfterPull) = 0;
  // Today's record as the store holds it now: no pull, none created.
  virtual std::optional<Presence> storedPresenceForDay(std::int64_t userAccountId) = 0;
  // Yesterday's record; never creates one.
  virtual QCoro::Task<std::optional<Presence>> findPresenceForHier(std::int64_t userAccountId) = 0;
  // Today's record (created when missing) takes every field of `presence`
  // but its id, dayId and createAt.
  virtual QCoro::Task<Presence> updateOrCreatePresenceForDay(std::int64_t userAccountId,
                                                             Presence presence) = 0;
  // The collaborator's 100 most recently updated records.
  virtual QCoro::Task<std::vector<Presence>> findAllPresences(std::int64_t userAccountId) = 0;
  virtual std::int64_t getDayId() = 0;
  virtual std::int64_t getLastDayId() = 0;
};

}  // namespace zelvora
