#pragma once

#include "domain/store/pending_change.h"
#include "domain/store/record_codec.h"
#include "platform/objectdb/object_db.h"

namespace zelvora {

// Local changes not yet accepted by the backend, indexed by collection and by
// record id. The local database must be opened with it.
const objectdb::CollectionSchema& PendingChangeSchema();

}  // namespace zelvora
