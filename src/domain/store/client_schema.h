#pragma once

#include "domain/models/client.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(Client, client)
ZELVORA_EMBEDDED_CODEC_NAMES(ClientEmbedded, clientEmbedded)

// Clients of every structure, under their `id`.
const objectdb::CollectionSchema& ClientSchema();
// The client snapshot held by invoices, quotes and tasks.
const objectdb::EmbeddedSchema& ClientEmbeddedSchema();

using ClientQuery = store::RecordQuery<Client>;

// The Client collection as a query.
inline ClientQuery clients(objectdb::ObjectDb& db) { return store::collectionQuery<ClientQuery, Client>(db); }

}  // namespace zelvora
