#pragma once

#include <QNetworkAccessManager>

#include "core/network_module.h"

namespace zelvora {

// HttpTransport over one QNetworkAccessManager (in the network module): same-origin redirects,
// no cookies, no cache, the options' time-outs and size cap.
class QtHttpTransport final : public HttpTransport {
 public:
  QCoro::Task<HttpReply> transfer(QUrl url, HttpRequest request,
                                  const HttpOptions& options) override;

 private:
  QNetworkAccessManager network_;
};

}  // namespace zelvora
