#include "core/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/data_folder.h"
#include "core/utf8.h"

namespace zelvora {
namespace {

// Writes the text as consoleSafe gives it, a block at a time: a long text is
// never copied whole.
void writeSafe(std::FILE* out, std::string_view text) {
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  while (!text.empty()) {
    std::size_t n = std::min(text.size(), kBlock);
    // A block ends before a character's first byte, not inside the character.
    for (int back = 0; back < 3 && n < text.size() && n > 1 &&
                       (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
         ++back) {
      --n;
    }
    const std::string safe = consoleSafe(text.substr(0, n));
    std::fwrite(safe.data(), 1, safe.size(), out);
    text.remove_prefix(n);
  }
}

// A path through the data folder's descriptor is written as the user knows the folder.
void writeLine(std::FILE* out, std::string_view line) {
  if (line.find("/fd/") != std::string_view::npos) {
    writeSafe(out, data_folder::shownIn(line));
  } else {
    writeSafe(out, line);
  }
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
    const auto [cp, length] = utf8At(text, i);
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

void logLineInParts(
    const std::function<void(const std::function<void(std::string_view)>&)>& parts) {
  // Another thread's line does not land between the parts.
  struct Locked {
    Locked() { flockfile(stdout); }
    ~Locked() { funlockfile(stdout); }
  } locked;
  parts([](std::string_view part) {
    if (part.find("/fd/") != std::string_view::npos) {
      writeSafe(stdout, data_folder::shownIn(part));
    } else {
      writeSafe(stdout, part);
    }
  });
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void logError(std::string_view line) { writeLine(stderr, line); }

}  // namespace zelvora
