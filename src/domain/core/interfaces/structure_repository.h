#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <vector>

#include "domain/core/interfaces/record_repository.h"
#include "domain/models/structure.h"

namespace zelvora {

// The businesses of the account. The "currentStructureId" preference names
// the one in use.
class StructureRepository : public RecordRepository<Structure> {
 public:
  // Dates, id when empty; stored, made the structure in use, push started.
  // The account reference is the caller's to set. Returns the id.
  virtual QCoro::Task<std::int64_t> insertStructure(Structure& structure) = 0;
  // The same, leaving the structure in use as it is.
  virtual QCoro::Task<std::int64_t> insertAnotherStructure(Structure& structure) = 0;
  // Renews updateAt, stores it, makes it the structure in use, starts its push.
  virtual QCoro::Task<std::int64_t> updateStructure(Structure& structure) = 0;
  // No pull.
  virtual std::optional<Structure> findStructureById(std::int64_t id) const = 0;
  // The structure named by "currentStructureId"; no pull.
  virtual std::optional<Structure> getCurrentStructure() const = 0;
  // After a pull: every structure not deleted, whichever is in use, newest change first.
  virtual QCoro::Task<std::vector<Structure>> getAllStructure() = 0;
};

}  // namespace zelvora
