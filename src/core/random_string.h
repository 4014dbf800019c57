#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zelvora {

// The 92 positions random codes are drawn from: every letter once and the ten
// digits four times, so a digit is four times as likely as a letter.
inline constexpr std::string_view kRandomStringAlphabet =
    "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz"
    "1234567890123456789012345678901234567890";

// Fills `out` from the system's secure random source (getrandom(2)).
// Throws std::system_error when the source fails.
void fillRandomBytes(std::span<std::byte> out);

// `length` characters, each drawn uniformly from the 92 positions of
// kRandomStringAlphabet; the empty text for a length of 0 or less.
std::string getRandomString(int length);

// A new random version-4 UUID: 36 characters, lower-case hexadecimal digits
// and hyphens (8-4-4-4-12).
std::string getUidString();

}  // namespace zelvora
