/*
 * Stores texts back to back in one buffer and finds which contain a needle, with its first offset
 * in each. A per-text byte mask rules texts out before the byte search, and a previous result can
 * narrow the next search. Bytes are compared exactly, so needles must be folded like the texts.
 */
#include "presentation/vente/controllers/folded_texts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelvora {
namespace {

// Zero bytes kept after the last text, so that a 16-byte load that starts
// inside the buffer never leaves it.
constexpr std::size_t kFoldedTail = 64;
constexpr std::size_t kFoldedNoHit = std::string_view::npos;

// Bytes 64 apart share a bit: 'a' (97) and '!' (33) both set bit 33. A missing bit therefore
// proves absence, while a full match still needs the search.
std::uint64_t foldedBytesMask(std::string_view text) {
  std::uint64_t mask = 0;
  for (const char c : text) mask |= std::uint64_t{1} << (static_cast<unsigned char>(c) & 63u);
  return mask;
}

// Where needle first sits in text [at, at + length), or kFoldedNoHit; the buffer
// stays readable 64 bytes past the text's end.
std::size_t foldedFind(const char* at, std::size_t length, std::string_view needle) {
  const std::size_t k = needle.size();
  // Also keeps length - k + 1 below from wrapping around.
  if (k > length) return kFoldedNoHit;
#if defined(__SSE2__)
  if (k < kFoldedTail - 16) {
    // Candidates are where the needle's first and last bytes both sit.
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    const std::size_t starts = length - k + 1;
    for (std::size_t i = 0; i < starts; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + k - 1));
      unsigned bits = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
      // Drops starts from which the needle would overrun the text: length 20 and k 3 give 18
      // starts, so the block at 16 keeps two bits.
      if (starts - i < 16) bits &= (1u << (starts - i)) - 1u;
      while (bits != 0) {
        const unsigned j = static_cast<unsigned>(__builtin_ctz(bits));
        const char* from = at + i + j;
        // The first and last bytes already matched, so only those between are compared.
        std::size_t m = 1;
        while (m + 1 < k && from[m] == needle[m]) ++m;
        if (m + 1 >= k) return i + j;
        // Clears the lowest bit, so candidates run left to right and the first hit is the
        // earliest.
        bits &= bits - 1;
      }
    }
    return kFoldedNoHit;
  }
#endif
  return std::string_view(at, length).find(needle);
}

}  // namespace

void FoldedTexts::clear() {
  buffer_.clear();
  starts_.assign(1, 0);
  masks_.clear();
}

void FoldedTexts::add(std::string_view folded) {
  const std::uint32_t start = starts_.back();
  // Cuts off the previous tail, so only the last text has one: "ab" then "cde" gives starts 0, 2,
  // 5. Needs the leading 0 that clear() sets.
  buffer_.resize(start);
  buffer_.append(folded);
  starts_.push_back(static_cast<std::uint32_t>(buffer_.size()));
  buffer_.append(kFoldedTail, '\0');
  masks_.push_back(foldedBytesMask(folded));
}

FoldedTexts::Hits FoldedTexts::holding(std::string_view needle) const {
  Hits hits;
  const std::uint64_t wanted = foldedBytesMask(needle);
  const char* base = buffer_.data();
  for (std::uint32_t i = 0; i < masks_.size(); ++i) {
    if ((masks_[i] & wanted) != wanted) continue;
    const std::size_t at = foldedFind(base + starts_[i], starts_[i + 1] - starts_[i], needle);
    if (at == kFoldedNoHit) continue;
    hits.positions.push_back(i);
    hits.offsets.push_back(static_cast<std::uint32_t>(at));
  }
  return hits;
}

// The earlier needle must be a prefix of this one, over the same texts. In "xabyabc", "ab" sits at
// 1; "abc" fails there, is found 3 further on, and is stored as 4.
FoldedTexts::Hits FoldedTexts::holding(std::string_view needle, const Hits& within) const {
  Hits hits;
  const std::uint64_t wanted = foldedBytesMask(needle);
  const char* base = buffer_.data();
  for (std::size_t n = 0; n < within.positions.size(); ++n) {
    const std::uint32_t i = within.positions[n];
    if (i >= masks_.size() || (masks_[i] & wanted) != wanted) continue;
    // The needle cannot sit before the first place of a needle it extends.
    const std::size_t from = n < within.offsets.size() ? within.offsets[n] : 0;
    const std::size_t length = starts_[i + 1] - starts_[i];
    if (from > length) continue;
    const char* text = base + starts_[i] + from;
    std::size_t at = kFoldedNoHit;
    std::size_t same = 0;
    // Keeps the comparison from running into the next text.
    if (needle.size() <= length - from) {
      while (same < needle.size() && text[same] == needle[same]) ++same;
    }
    if (same == needle.size()) {
      at = from;
    } else if (const std::size_t later = foldedFind(text, length - from, needle); later != kFoldedNoHit) {
      at = from + later;
    }
    if (at == kFoldedNoHit) continue;
    hits.positions.push_back(i);
    hits.offsets.push_back(static_cast<std::uint32_t>(at));
  }
  return hits;
}

}  // namespace zelvora
