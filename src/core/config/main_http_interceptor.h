#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/config/error_toaster.h"
#include "core/config/http_interceptor.h"
#include "core/config/loading_overlay.h"

namespace zelvora {

// The main client's interceptor: the loading overlay while a request runs, one more try after a
// 401 (never for a login path, never twice), and an error toast for every failure.
//
// Toasts hold the backend's "message" or one of our own short texts (HttpError::textFor), never
// the transport's error text, which carries the URL and its query. Log lines hold neither the
// query nor any password, token or account code; the reply to a login or to any request that
// sends a password is logged by its status and our own short text only.
class MainHttpInterceptor final : public HttpInterceptor {
 public:
  // Looks up a user-interface text by its French key; the translation table plugs in here.
  using Translate = std::function<std::string(const std::string&)>;
  static constexpr const char* kOverlayText = "Traitement en cours...";

  MainHttpInterceptor(std::shared_ptr<LoadingOverlay> overlay,
                      std::shared_ptr<ErrorToaster> toaster, Translate translate = {});

  void onRequest(const HttpRequest& request) override;
  QCoro::Task<HttpReply> onResponse(HttpRequest request, HttpReply reply) override;
  QCoro::Task<HttpReply> onError(HttpClient& client, HttpRequest request, HttpError error) override;

  // The toast text of a failure: the text of the "message" of a JSON object reply, else ours.
  static std::string toastText(const HttpError& error);
  // The reply's text with every secret of the request and of the reply masked.
  static std::string redactedBody(const HttpRequest& request, const HttpReply& reply);

 private:
  void dismissOverlay();

  std::shared_ptr<LoadingOverlay> overlay_;
  std::shared_ptr<ErrorToaster> toaster_;
  Translate translate_;
};

}  // namespace zelvora
