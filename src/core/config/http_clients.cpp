/*
 * Holds the two HTTP clients and puts one interceptor on each. Both copy the same options, which
 * are read once when the first client is made, so later changes to the settings or the environment
 * do not reach them.
 */
#include "core/config/http_clients.h"

#include <utility>

#include "core/config/quiet_http_interceptor.h"

namespace zelvora {
namespace {

const HttpOptions& sharedOptions() {
  static const HttpOptions options = HttpOptions::fromSettings();
  return options;
}

}  // namespace

// Never deleted: the clients serve until the process ends.
HttpClient& HttpClients::mainClient() {
  static HttpClient* client = new HttpClient(sharedOptions());
  return *client;
}

HttpClient& HttpClients::quietClient() {
  static HttpClient* client = new HttpClient(sharedOptions());
  return *client;
}

bool HttpClients::installMainInterceptor(std::shared_ptr<LoadingOverlay> overlay,
                                         std::shared_ptr<ErrorToaster> toaster,
                                         MainHttpInterceptor::Translate translate) {
  static bool installed = false;
  if (installed) return false;
  // Without this flag a second call would append another interceptor, and each request would then
  // run both. The arguments of a refused call are dropped.
  installed = true;
  mainClient().addInterceptor(std::make_shared<MainHttpInterceptor>(
      std::move(overlay), std::move(toaster), std::move(translate)));
  return true;
}

bool HttpClients::installQuietInterceptor() {
  static bool installed = false;
  if (installed) return false;
  installed = true;
  quietClient().addInterceptor(std::make_shared<QuietHttpInterceptor>());
  return true;
}

}  // namespace zelvora
