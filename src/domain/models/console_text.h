#pragma once

#include <string>
#include <utility>

#include "core/record/record_ops.h"

namespace zelvora {

// A record's text form for the console: every field but the account code
// (apiObjetId), which is masked, also in embedded objects.
template <record::Record R>
std::string consoleText(const R& r) {
  return record::toMaskedString(r, {"apiObjetId"});
}

// The same text given in pieces to write(std::string_view): a long record is
// never copied whole.
template <record::Record R, class Write>
void writeConsoleText(const R& r, Write write) {
  record::writeMaskedString(r, {"apiObjetId"}, std::move(write));
}

}  // namespace zelvora
