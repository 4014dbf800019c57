#pragma once

#include <string_view>

#include "presentation/core/color.h"

namespace zelvora {

// The colour of a name or label on cards, the same on every run and device:
// h = h * 31 + c over the UTF-16 code units c of the text, on 64 bits with
// wrap-around; v = |h| mod 2^24 (written to the console); opaque, red from
// bits 16-23 of v, green from bits 0-7 and blue from bits 8-15.
Color colorFor(std::string_view text);

}  // namespace zelvora
