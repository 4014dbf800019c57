/*
 * Measures, checks, repairs and case-folds UTF-8 text. decode classifies one sequence at a time,
 * and walk turns the results into pieces to copy or code points to encode. utf16Length,
 * sanitizedLength and writeSanitized share walk, so what one counts is what the other writes.
 * Folding does not repair: it throws at the first malformed sequence.
 */
#include "platform/objectdb/utf8_text.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb::utf8 {

namespace {

enum class Step : std::uint8_t { Valid, Surrogate, Invalid };

struct Decoded {
  Step step;
  std::uint8_t length;  // bytes consumed
  char32_t cp;          // code point (Valid), code unit (Surrogate)
};

inline bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one sequence at p[0..n). A malformed sequence is consumed as its
// maximal well-formed prefix (at least one byte).
Decoded decode(const unsigned char* p, std::size_t n) {
  // The caller guarantees at least one byte; later bytes are read only after n is checked.
  const unsigned char c = p[0];
  if (c < 0x80) return {Step::Valid, 1, c};
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2. C3 A9 gives
  // 3 << 6 | 0x29, which is U+00E9.
  if (c >= 0xC2 && c <= 0xDF) {
    if (n >= 2 && isCont(p[1])) return {Step::Valid, 2, char32_t((c & 0x1F) << 6 | (p[1] & 0x3F))};
    return {Step::Invalid, 1, 0};
  }
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned char lo = 0x80, hi = 0xBF;
    // After E0 a second byte below A0 would encode a value under U+0800, which has a shorter form.
    if (c == 0xE0) lo = 0xA0;
    if (n < 2) return {Step::Invalid, 1, 0};
    // ED followed by A0 to BF covers D800 to DFFF: ED A0 80 gives the unit D800.
    if (c == 0xED && p[1] >= 0xA0 && p[1] <= 0xBF) {
      // A surrogate encoded on its own.
      if (n >= 3 && isCont(p[2])) {
        return {Step::Surrogate, 3,
                char32_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F))};
      }
      return {Step::Invalid, 2, 0};
    }
    if (c == 0xED) hi = 0x9F;
    if (p[1] < lo || p[1] > hi) return {Step::Invalid, 1, 0};
    if (n < 3 || !isCont(p[2])) return {Step::Invalid, 2, 0};
    return {Step::Valid, 3, char32_t((c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F))};
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned char lo = 0x80, hi = 0xBF;
    // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
    if (n < 2 || p[1] < lo || p[1] > hi) return {Step::Invalid, 1, 0};
    if (n < 3 || !isCont(p[2])) return {Step::Invalid, 2, 0};
    if (n < 4 || !isCont(p[3])) return {Step::Invalid, 3, 0};
    return {Step::Valid, 4,
            char32_t((c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F))};
  }
  return {Step::Invalid, 1, 0};
}

inline bool isHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Length of the leading run of ASCII bytes.
std::size_t asciiPrefix(const unsigned char* p, std::size_t n) {
  // Tests eight bytes at once for a set high bit; the byte loop then finds the exact end. memcpy
  // allows the load at any alignment.
  std::size_t i = 0;
  while (i + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// Writes one to four bytes without a terminator, so out needs room for four unless the caller
// knows the code point is shorter.
std::size_t encode(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = char(0xC0 | (cp >> 6));
    out[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (cp >> 18));
  out[1] = char(0x80 | ((cp >> 12) & 0x3F));
  out[2] = char(0x80 | ((cp >> 6) & 0x3F));
  out[3] = char(0x80 | (cp & 0x3F));
  return 4;
}

// Walks the text as the writer stores it: calls emit(codePoint, bytes, length)
// per stored character, with bytes pointing at input bytes to copy as they
// stand (nullptr when the code point must be encoded).
template <class Emit>
void walk(std::string_view text, Emit&& emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = asciiPrefix(p + i, n - i);
    if (run) {
      // A whole ASCII run goes out as one piece. Its code point of 0 is a filler, as callers copy
      // the bytes when the pointer is set.
      emit(char32_t(0), p + i, run, run);
      i += run;
      if (i >= n) break;
    }
    const Decoded d = decode(p + i, n - i);
    if (d.step == Step::Valid) {
      emit(d.cp, p + i, d.length, std::size_t(d.cp >= 0x10000 ? 2 : 1));
      i += d.length;
    } else if (d.step == Step::Surrogate) {
      if (isHigh(d.cp) && i + 3 < n) {
        const Decoded next = decode(p + i + 3, n - i - 3);
        if (next.step == Step::Surrogate && isLow(next.cp)) {
          // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600: six bytes read, four
          // written.
          const char32_t cp = 0x10000 + ((d.cp - 0xD800) << 10) + (next.cp - 0xDC00);
          emit(cp, nullptr, 4, 2);
          i += 6;
          continue;
        }
      }
      // Only this surrogate is consumed; what follows it is decoded on its own in the next round.
      emit(char32_t(0xFFFD), nullptr, 3, 1);
      i += 3;
    } else {
      // One bad byte becomes the three of U+FFFD, so the stored form can be longer than the input.
      emit(char32_t(0xFFFD), nullptr, 3, 1);
      i += d.length;
    }
  }
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
  // Nearly every stored text is ASCII: one unit per byte.
  if (asciiPrefix(reinterpret_cast<const unsigned char*>(text.data()), text.size()) == text.size()) {
    return text.size();
  }
  std::size_t units = 0;
  walk(text, [&](char32_t, const unsigned char*, std::size_t, std::size_t u) { units += u; });
  return units;
}

bool isValid(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    i += asciiPrefix(p + i, n - i);
    if (i >= n) break;
    const Decoded d = decode(p + i, n - i);
    if (d.step != Step::Valid) return false;
    i += d.length;
  }
  return true;
}

std::size_t sanitizedLength(std::string_view text) {
  if (isValid(text)) return text.size();
  std::size_t len = 0;
  walk(text, [&](char32_t, const unsigned char*, std::size_t bytes, std::size_t) { len += bytes; });
  return len;
}

std::size_t writeSanitized(std::string_view text, char* out) {
  if (isValid(text)) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  char* w = out;
  // The lengths walk announces for encoded characters, 4 for a joined pair and 3 for U+FFFD, are
  // what encode returns, so w ends at sanitizedLength.
  walk(text, [&](char32_t cp, const unsigned char* src, std::size_t bytes, std::size_t) {
    if (src) {
      std::memcpy(w, src, bytes);
      w += bytes;
    } else {
      w += encode(cp, w);
    }
  });
  return std::size_t(w - out);
}

void appendFolded(std::string_view text, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  char buf[4];
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : char(c));
      ++i;
      continue;
    }
    const Decoded d = decode(p + i, n - i);
    // The characters before the malformed one have already been appended to out by then.
    if (d.step != Step::Valid) throw FormatError("Malformed UTF-8 in a stored text");
    // Maps one code point to one code point, so U+00DF stays as it is and does not become "ss".
    // The byte length may still change.
    const auto f = char32_t(u_foldCase(UChar32(d.cp), U_FOLD_CASE_DEFAULT));
    out.append(buf, encode(f, buf));
    i += d.length;
  }
}

std::string folded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendFolded(text, out);
  return out;
}

}  // namespace zelvora::objectdb::utf8
