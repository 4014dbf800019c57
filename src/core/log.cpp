#include "core/log.h"

#include <cstdio>

namespace zelvora {
namespace {

void writeLine(std::FILE* out, std::string_view line) {
  const std::string safe = consoleSafe(line);
  std::fwrite(safe.data(), 1, safe.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::string consoleSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0xf];
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080-U+009F: the 8-bit forms of the terminal's escape sequences.
      const auto next = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHexDigits[next >> 4];
      out += kHexDigits[next & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void logLine(std::string_view line) { writeLine(stdout, line); }

void logError(std::string_view line) { writeLine(stderr, line); }

}  // namespace zelvora
