#include "core/log.h"

#include <cstdio>
#include <utility>

namespace zelvora {
namespace {

void writeLine(std::FILE* out, std::string_view line) {
  const std::string safe = consoleSafe(line);
  std::fwrite(safe.data(), 1, safe.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xf];
  }
}

// The code point of the UTF-8 sequence at text[i] and its length, or a length of 0 when the
// bytes there are not one (a stray byte, an overlong or cut-short sequence, a surrogate).
std::pair<char32_t, std::size_t> decodeAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, cp = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, cp = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (i + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xc0) != 0x80) return {0, 0};
    cp = (cp << 6) | (c & 0x3f);
  }
  if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {0, 0};
  return {cp, length};
}

// Characters that reorder or break what a terminal shows: the C1 controls (the 8-bit forms of
// its escape sequences), the direction marks, embeddings, overrides and isolates, and the
// line and paragraph separators.
bool drivesTheTerminal(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
         (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string consoleSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c < 0x20 || c == 0x7f) {
        appendHex(out, "\\x", c, 2);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const auto [cp, length] = decodeAt(text, i);
    if (length == 0) {
      // Not UTF-8: a raw byte, which a terminal may read as an 8-bit control.
      appendHex(out, "\\x", c, 2);
      ++i;
    } else if (drivesTheTerminal(cp)) {
      appendHex(out, "\\u", static_cast<unsigned>(cp), 4);
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

void logLine(std::string_view line) { writeLine(stdout, line); }

void logError(std::string_view line) { writeLine(stderr, line); }

}  // namespace zelvora
