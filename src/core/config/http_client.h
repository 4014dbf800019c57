#pragma once

#include <QCoroTask>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "core/config/http_error.h"
#include "core/config/http_interceptor.h"
#include "core/config/http_options.h"
#include "core/config/http_reply.h"
#include "core/config/http_request.h"

namespace zelvora {

class HttpTransport;

// An HTTP client over Qt Network (in the network module, core/network_module.h) with the base options and a chain of interceptors.
//
// A status from 200 to 299 completes a request; anything else throws HttpError. Requests run on
// the thread that owns the client (the UI thread) and several may be in flight at once. The
// client must outlive the requests it runs.
class HttpClient {
 public:
  using Pairs = HttpRequest::Pairs;
  static constexpr const char* kDefaultContentType = "application/json; charset=utf-8";

  explicit HttpClient(HttpOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const HttpOptions& options() const { return options_; }
  // Interceptors run in the order added.
  void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

  // Runs one request through the interceptors.
  QCoro::Task<HttpReply> send(HttpRequest request);
  QCoro::Task<HttpReply> get(std::string path, Pairs query = {});
  // POST with a JSON text body (sent as it is).
  QCoro::Task<HttpReply> post(std::string path, std::string body, Pairs query = {});
  QCoro::Task<HttpReply> postMultipart(std::string path, std::vector<MultipartPart> parts,
                                       Pairs query = {});

  // Where a request goes: base URL and path (or the request's absolute URL), then the query,
  // every key and value percent-encoded.
  QUrl urlFor(const HttpRequest& request) const;

 private:
  QCoro::Task<HttpReply> transfer(HttpRequest request);

  HttpOptions options_;
  std::unique_ptr<HttpTransport> transport_;  // made by the first request
  std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
};

}  // namespace zelvora
