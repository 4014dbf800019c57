#pragma once

#include <memory>

#include "core/config/http_client.h"
#include "core/config/main_http_interceptor.h"

namespace zelvora {

// The two process-wide clients. Both are made on first use from one set of base options
// (HttpOptions::fromSettings) and live until the process ends.
//   main   for the calls a user waits for (login, account creation, image upload);
//   quiet  for background work (synchronisation, the support contact record).
class HttpClients {
 public:
  static HttpClient& mainClient();
  static HttpClient& quietClient();

  // Start-up installs each client's interceptor once, the main client's first; a second call
  // does nothing and returns false.
  static bool installMainInterceptor(std::shared_ptr<LoadingOverlay> overlay,
                                     std::shared_ptr<ErrorToaster> toaster,
                                     MainHttpInterceptor::Translate translate = {});
  static bool installQuietInterceptor();
};

}  // namespace zelvora
