#pragma once

#include <string>
#include <utility>
#include <vector>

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

// The periods' ordered index: of a structure, deleted or not, by creation time
// (the dashboard's and the cash desk's period queries, the invoices' and
// expenses' pages). Its entries carry the fields those queries sum, filter
// and order on, so their figures and rows never read the records.
inline objectdb::CompositeIndexSchema periodIndex(std::vector<std::string> carried = {}) {
  return objectdb::CompositeIndexSchema{
      .name = "period",
      .parts = {{.property = "structureId"},
                {.property = "deleteAt", .nullOnly = true},
                {.property = "createAt"}},
      .carried = std::move(carried)};
}

}  // namespace zelvora::store
