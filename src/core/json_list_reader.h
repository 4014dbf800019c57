#pragma once

#include <functional>
#include <string_view>

#include "core/json.h"

namespace zelvora {

// Reads a JSON text whose value should be a list one element at a time: each
// element is built alone, handed to `element`, then dropped, so a long list
// never exists whole as a JSON value. Returns false where parseJson would give
// a discarded value (not JSON, or nested deeper than kMaxJsonDepth), having
// handed the elements read before the fault. isList tells whether the value was
// a list (when it was not, nothing is handed).
bool readJsonList(std::string_view text, const std::function<void(Json&&)>& element,
                  bool& isList);

}  // namespace zelvora
