#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace zelvora {

// A reply of the backend: status, headers and the body, decoded as JSON when the reply
// declares JSON, else kept as text.
struct HttpReply {
  int status = 0;
  std::string statusMessage;  // the reason phrase, e.g. "OK"
  std::vector<std::pair<std::string, std::string>> headers;
  // The decoded body when the reply declared JSON and had a body (an error
  // body over 1 MiB stays text).
  std::optional<Json> json;
  // The body as received when it was not decoded as JSON.
  std::string text;

  bool isJson() const { return json.has_value(); }
  bool hasBody() const { return json.has_value() || !text.empty(); }
  // The value of a header (name compared without case), empty when absent.
  std::string header(std::string_view name) const;
  // The body as text: JSON written out, else the text as received.
  std::string bodyText() const;
};

}  // namespace zelvora
