#pragma once

#include <string_view>

#include "core/json.h"

namespace zelvora {

// Deepest nesting of lists and objects read from outside. Copying, writing out and walking a
// JSON value recurse once per level, so a deeper text is not read at all.
inline constexpr int kMaxJsonDepth = 256;

// Reads a JSON text; a discarded value when it is not JSON or nests deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);

}  // namespace zelvora
