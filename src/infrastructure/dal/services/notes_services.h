/*
 * Forwards the note calls to the shared NotesRepository and returns its tasks as they are.
 */
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "domain/providers/notes_repository_impl.h"

namespace zelvora {

// The notes; an edited note is saved again through insertNotes.
class NotesServices {
 public:
  NotesServices() : notes(sharedRepository<NotesRepository, NotesRepositoryImpl>()) {}

  QCoro::Task<std::vector<Notes>> findAllNotes() { return notes->findAllNotes(); }
  // The note goes on by reference, as in deleteNotes, so it has to stay alive until the task is
  // done.
  QCoro::Task<std::int64_t> insertNotes(Notes& n) { return notes->insertNotes(n); }
  QCoro::Task<bool> deleteNotes(Notes& n) { return notes->deleteNotes(n); }

  const std::shared_ptr<NotesRepository> notes;
};

}  // namespace zelvora
