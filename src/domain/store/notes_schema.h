#pragma once

#include "domain/models/notes.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"
#include "domain/store/user_account_schema.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Notes, notes)

// Shared notes with their author's and readers' account snapshots, under their `id`.
const objectdb::CollectionSchema& NotesSchema();

using NotesQuery = store::RecordQuery<Notes>;

// The Notes collection as a query.
inline NotesQuery notes(objectdb::ObjectDb& db) {
  return store::collectionQuery<NotesQuery, Notes>(db);
}

}  // namespace zelvora
