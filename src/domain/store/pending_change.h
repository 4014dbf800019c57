#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// A record changed on this device that the backend has not yet accepted:
// which collection (the record type's name), which record, and a counter
// renewed by every further local change of it.
struct PendingChange {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> collection;
  record::Opt<std::int64_t> recordId;
  record::Opt<std::int64_t> version;

  static constexpr std::string_view kClassName = "PendingChange";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &PendingChange::id),
        field("collection", &PendingChange::collection),
        field("recordId", &PendingChange::recordId),
        field("version", &PendingChange::version),
    };
  }
};

}  // namespace zelvora
