#include "domain/store/notes_schema.h"

#include "domain/store/indexes.h"

namespace zelvora {

const objectdb::CollectionSchema& NotesSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Notes>({store::structureIdIndex()});
  return schema;
}

}  // namespace zelvora
