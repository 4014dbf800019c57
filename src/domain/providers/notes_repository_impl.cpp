#include "domain/providers/notes_repository_impl.h"

namespace zelvora {

QCoro::Task<std::int64_t> NotesRepositoryImpl::insert(Notes& notes) {
  // An edited note comes back through here: it keeps the creation date it was stored with.
  decltype(notes.createAt) storedCreateAt;
  if (notes.id) {
    if (auto stored = database->collection<Notes>().get(*notes.id))
      storedCreateAt = stored->createAt;
  }
  co_return insertRecord(notes, [&](Notes& n) {
    if (storedCreateAt) n.createAt = storedCreateAt;
  });
}

QCoro::Task<std::vector<Notes>> NotesRepositoryImpl::findAllNotes() { return listRecords(); }

}  // namespace zelvora
