#pragma once

#include "domain/core/interfaces/notes_repository.h"
#include "domain/providers/repository_frame.h"
#include "domain/store/notes_schema.h"

namespace zelvora {

// The notes: the frame without update.
class NotesRepositoryImpl final
    : public NotesRepository,
      public RepositoryFrame<Notes, &SynchronisationSmartRepository::syncNotesSchema, NotesQuery> {
 public:
  QCoro::Task<std::int64_t> insertNotes(Notes& notes) override;
  QCoro::Task<bool> deleteNotes(Notes& notes) override;
  QCoro::Task<std::vector<Notes>> findAllNotes() override;
  QCoro::Task<> sync(std::int64_t id) override;
};

}  // namespace zelvora
