/*
 * Looks up values in a decoded query, compares texts without stopping at the first difference, and
 * renders a query for the log with account data masked. The functions keep no state and work only
 * on their arguments.
 */
#include "platform/scan_link/scan_link_wire.h"

#include <algorithm>
#include <cctype>

namespace zelvora::scan_link {

const std::string* queryValue(const Query& query, std::string_view key) {
  const std::string* found = nullptr;
  for (const auto& [k, v] : query) {
    // No early exit, so a later duplicate replaces an earlier match. The pointer refers into
    // `query` and lasts only while that stays unchanged.
    if (k == key) found = &v;
  }
  return found;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // Every byte of the longer text is read; a length difference counts as a difference.
  const std::size_t n = std::max(a.size(), b.size());
  // The shorter text is padded with zero bytes below, so without this seed "12" would equal "12"
  // followed by a zero byte.
  unsigned difference = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

namespace {

bool namesAnAccount(std::string_view key) {
  std::string folded(key);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded == "apiobjectid" || folded == "apiobjetid";
}

// Every occurrence of `code` in `text` as "***".
std::string withoutCode(std::string text, std::string_view code) {
  if (code.empty()) return text;
  // The search resumes after the three stars, so a code that itself contains "*" cannot match its
  // own replacement forever. With code "12", "a12b12" becomes "a***b***".
  for (auto at = text.find(code); at != std::string::npos; at = text.find(code, at + 3)) {
    text.replace(at, code.size(), "***");
  }
  return text;
}

}  // namespace

std::string queryLogText(const Query& query, std::string_view accountCode) {
  std::string out = "{";
  for (const auto& [k, v] : query) {
    if (out.size() > 1) out += ", ";
    out += withoutCode(k, accountCode);
    out += ": ";
    // The key is tested as received, before masking, and an account value is hidden whole even
    // when `accountCode` is empty.
    out += namesAnAccount(k) ? std::string("***") : withoutCode(v, accountCode);
  }
  out += "}";
  return out;
}

}  // namespace zelvora::scan_link
