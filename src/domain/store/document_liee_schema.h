#pragma once

#include "domain/models/document_liee.h"
#include "domain/store/codec_names.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(DocumentLiee, documentLiee)
ZELVORA_EMBEDDED_CODEC_NAMES(DocumentLieeEmbedded, documentLieeEmbedded)

// Linked documents of every structure, under their `id`.
const objectdb::CollectionSchema& DocumentLieeSchema();
// The copy of a linked document that invoices and tasks keep.
const objectdb::EmbeddedSchema& DocumentLieeEmbeddedSchema();

// The DocumentLiee collection: read and written whole by the full synchronisation.
inline objectdb::Collection<DocumentLiee> documentLiees(objectdb::ObjectDb& db) {
  return db.collection<DocumentLiee>();
}

}  // namespace zelvora
