#pragma once

#include <QCoroTask>
#include <cstdint>
#include <vector>

#include "domain/models/notes.h"

namespace zelvora {

// The notes of the local database; a note is never updated, an edit is saved
// again through insertNotes.
class NotesRepository {
 public:
  virtual ~NotesRepository() = default;

  virtual QCoro::Task<std::int64_t> insertNotes(Notes& notes) = 0;
  virtual QCoro::Task<bool> deleteNotes(Notes& notes) = 0;
  // After a pull: the current structure's notes not deleted, newest change first.
  virtual QCoro::Task<std::vector<Notes>> findAllNotes() = 0;
  virtual QCoro::Task<> sync(std::int64_t id) = 0;
};

}  // namespace zelvora
