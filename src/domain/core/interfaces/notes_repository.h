#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "domain/core/interfaces/record_repository.h"
#include "domain/models/notes.h"

namespace zelvora {

// The notes of the local database; a note is never updated, an edit is saved
// again through insertNotes.
class NotesRepository : public RecordRepository<Notes> {
 public:
  QCoro::Task<std::int64_t> insertNotes(Notes& notes) { return insert(notes); }
  QCoro::Task<bool> deleteNotes(Notes& notes) { return remove(notes); }
  // After a pull: the current structure's notes not deleted, newest change first.
  virtual QCoro::Task<std::vector<Notes>> findAllNotes() = 0;
};

}  // namespace zelvora
