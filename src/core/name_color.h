#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvora {

// The ARGB colour of a name, the same on every run and device:
// h = h * 31 + c over the UTF-16 code units c of the text, on 64 bits with
// wrap-around; v = |h| mod 2^24 (written to the console); opaque, red from
// bits 16-23 of v, green from bits 0-7 and blue from bits 8-15.
std::uint32_t nameColorArgb(std::string_view text);

// "#" and alpha, red, green, blue as two lower-case hexadecimal digits each.
std::string argbHexText(std::uint32_t argb);

}  // namespace zelvora
