#pragma once

#include <cstddef>

#include "core/json_list_reader.h"
#include "domain/store/record_shape.h"
#include "platform/objectdb/stored_type.h"

namespace zelvora {

// The most the reading of one reply record may hold: twice a text of the
// stored-object limit (read, then built) and some.
inline constexpr std::size_t kReplyRecordMemory = std::size_t{40} << 20;

// The bounds of one record of R in a reply: its stored form below the
// stored-object limit, its reading within kReplyRecordMemory.
template <class R>
JsonListLimits replyRecordLimits() {
  return JsonListLimits{&store::recordShape<R>(), objectdb::kMaxOffset, kReplyRecordMemory};
}

}  // namespace zelvora
