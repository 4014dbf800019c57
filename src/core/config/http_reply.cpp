/*
 * Looks up headers and gives the body back as text; a decoded body is serialised anew, so its
 * spacing may differ from what was received.
 */
#include "core/config/http_reply.h"

#include <algorithm>
#include <cctype>

namespace zelvora {

std::string HttpReply::header(std::string_view name) const {
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const auto& [key, value] : headers) {
    // When a header is repeated, the first one wins.
    if (same(key, name)) return value;
  }
  return {};
}

std::string HttpReply::bodyText() const {
  if (json) return json->dump();
  return text;
}

}  // namespace zelvora
