/*
 * Stores notes locally and lists those of the current structure, with an insert that keeps the
 * creation date of a note already stored.
 */
#pragma once

#include "domain/core/interfaces/notes_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/notes_schema.h"

namespace zelvora {

// The notes: the frame without update.
class NotesRepositoryImpl final : public RepositoryFrame<NotesRepository, NotesQuery> {
 public:
  QCoro::Task<std::vector<Notes>> findAllNotes() override;

 protected:
  QCoro::Task<std::int64_t> insert(Notes& notes) override;
};

}  // namespace zelvora
