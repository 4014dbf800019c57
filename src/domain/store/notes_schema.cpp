/*
 * Builds the Notes collection schema on first call, indexed by structureId, and returns that same
 * instance on later calls.
 */
#include "domain/store/notes_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Notes, notes)

const objectdb::CollectionSchema& NotesSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Notes>({store::structureIdIndex()});
  return schema;
}

}  // namespace zelvora
