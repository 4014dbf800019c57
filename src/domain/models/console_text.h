#pragma once

#include <string>

#include "core/record/record_ops.h"

namespace zelvora {

// A record's text form for the console: every field but the account code
// (apiObjetId), which is masked, also in embedded objects.
template <record::Record R>
std::string consoleText(const R& r) {
  return record::toMaskedString(r, {"apiObjetId"});
}

}  // namespace zelvora
