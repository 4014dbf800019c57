#pragma once

#include "platform/objectdb/schema.h"

namespace zelvora::store {

// The non-unique value index on `structureId` that every collection holding
// records of a structure declares.
inline objectdb::IndexSchema structureIdIndex() {
  return objectdb::IndexSchema{.name = "structureId",
                               .property = "structureId",
                               .type = objectdb::IndexType::Value,
                               .unique = false,
                               .caseSensitive = false};
}

}  // namespace zelvora::store
