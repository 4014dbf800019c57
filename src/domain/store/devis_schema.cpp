/*
 * Generates the codec functions for quotes and builds their schema, with its structure index, once
 * on first request.
 */
#include "domain/store/devis_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(Devis, devis)

const objectdb::CollectionSchema& DevisSchema() {
  static const objectdb::CollectionSchema schema =
      store::collectionSchema<Devis>({store::structureIdIndex()});
  return schema;
}

}  // namespace zelvora
