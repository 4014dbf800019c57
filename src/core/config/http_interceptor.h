#pragma once

#include <QCoroTask>

#include "core/config/http_error.h"
#include "core/config/http_reply.h"
#include "core/config/http_request.h"

namespace zelvora {

class HttpClient;

// Hooks of one HTTP client around each request. The defaults pass everything on unchanged.
class HttpInterceptor {
 public:
  virtual ~HttpInterceptor() = default;

  // Before the request goes out.
  virtual void onRequest(const HttpRequest& request);
  // A completed request; returns the reply handed to the caller.
  virtual QCoro::Task<HttpReply> onResponse(HttpRequest request, HttpReply reply);
  // A failed request; returns a reply that completes it after all, or throws (usually `error`).
  virtual QCoro::Task<HttpReply> onError(HttpClient& client, HttpRequest request, HttpError error);
};

}  // namespace zelvora
