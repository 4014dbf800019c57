#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_list_reader.h"

namespace zelvora {

// One part of a multipart/form-data body.
struct MultipartPart {
  std::string name;      // form field name, e.g. "file"
  std::string fileName;  // empty for a plain field
  std::string contentType;
  QByteArray data;
};

// A request as the callers describe it; the client builds the wire form from it, so the same
// request can be sent again.
struct HttpRequest {
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  std::string method = "GET";
  // A path beginning with "/" (appended to the base URL) or an absolute http(s) URL.
  std::string path;
  // Query parameters in order, unencoded UTF-8; the client percent-encodes them.
  Pairs query;
  // Extra headers; a "Content-Type" here replaces the JSON default.
  Pairs headers;
  std::string body;
  // When set, the body is this multipart form instead of `body`.
  std::optional<std::vector<MultipartPart>> multipart;
  // Set on a request sent again after a 401, so it is never sent a third time.
  bool resent = false;
  // When set, the JSON body of a 2xx reply is handed to it instead of being
  // decoded into the reply (which then holds neither `json` nor `text`); it
  // may keep the body by moving from it, and returns false, leaving the body
  // as it was, when the body is not readable JSON, which fails the request as
  // an undecodable body does.
  std::function<bool(std::string& body)> readJson;
  // What the JSON body of a 2xx reply should hold: it is read into the reply
  // under these limits, and one found to pass them fails the request as a
  // reply too large, before it is built whole. Without them any value is
  // read whose reading holds no more than the reply size cap.
  std::optional<JsonListLimits> jsonLimits;
};

}  // namespace zelvora
