/*
 * Turns bytes from getrandom into random codes and UUIDs. Both text functions draw through
 * fillRandomBytes, which either fills the whole span or throws, so neither works on a partly
 * filled buffer. Codes reject some bytes to stay uniform, while UUIDs overwrite six fixed bits.
 */
#include "core/random_string.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace zelvora {

void fillRandomBytes(std::span<std::byte> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      // A signal interrupted the call before any byte came; done is unchanged, so the same range
      // is asked for again.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    // A call may return fewer bytes than asked for, so the loop goes on from there.
    done += static_cast<std::size_t>(n);
  }
}

std::string getRandomString(int length) {
  if (length <= 0) return {};
  constexpr std::size_t kPositions = kRandomStringAlphabet.size();
  static_assert(kPositions == 92);
  // Bytes at or above the largest multiple of 92 below 256 are drawn again,
  // so every position is equally likely.
  constexpr unsigned kLimit = 256 - 256 % kPositions;

  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  std::array<std::byte, 64> buffer{};
  while (out.size() < static_cast<std::size_t>(length)) {
    fillRandomBytes(buffer);
    for (std::byte b : buffer) {
      const auto v = std::to_integer<unsigned>(b);
      // 256 % 92 is 72, so kLimit is 184: byte 183 gives position 91, and 200 is skipped.
      if (v >= kLimit) continue;
      out.push_back(kRandomStringAlphabet[v % kPositions]);
      if (out.size() == static_cast<std::size_t>(length)) break;
    }
  }
  return out;
}

std::string getUidString() {
  std::array<std::byte, 16> bytes{};
  fillRandomBytes(bytes);
  bytes[6] = (bytes[6] & std::byte{0x0f}) | std::byte{0x40};  // version 4
  bytes[8] = (bytes[8] & std::byte{0x3f}) | std::byte{0x80};  // RFC 4122 variant

  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens fall after 8, 12, 16 and 20 digits: 32 digits and 4 hyphens fill the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    const auto v = std::to_integer<unsigned>(bytes[i]);
    out.push_back(kHex[v >> 4]);
    out.push_back(kHex[v & 0xf]);
  }
  return out;
}

}  // namespace zelvora
