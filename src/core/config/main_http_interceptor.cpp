#include "core/config/main_http_interceptor.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "core/config/http_client.h"
#include "core/json_text.h"

namespace zelvora {
namespace {

constexpr std::size_t kMaxLoggedBody = 2000;
constexpr const char* kMask = "***";

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isSecretKey(const std::string& key) {
  const std::string k = lower(key);
  return k.find("password") != std::string::npos || k.find("token") != std::string::npos ||
         k.find("secret") != std::string::npos || k == "apiobjetid";
}

// Masks the values of secret keys, collecting the text ones.
void maskJson(Json& json, std::vector<std::string>* found) {
  if (json.is_object()) {
    for (auto it = json.begin(); it != json.end(); ++it) {
      Json& value = it.value();
      if (isSecretKey(it.key()) && !value.is_null()) {
        if (found && value.is_string()) found->push_back(value.get<std::string>());
        value = kMask;
      } else {
        maskJson(value, found);
      }
    }
  } else if (json.is_array()) {
    for (auto& element : json) maskJson(element, found);
  }
}

void maskAll(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), kMask);
    at += std::char_traits<char>::length(kMask);
  }
}

}  // namespace

MainHttpInterceptor::MainHttpInterceptor(std::shared_ptr<LoadingOverlay> overlay,
                                         std::shared_ptr<ErrorToaster> toaster, Translate translate)
    : overlay_(std::move(overlay)), toaster_(std::move(toaster)), translate_(std::move(translate)) {
  if (!translate_) translate_ = [](const std::string& key) { return key; };
}

void MainHttpInterceptor::onRequest(const HttpRequest&) {
  overlay_->show(translate_(kOverlayText));
}

QCoro::Task<HttpReply> MainHttpInterceptor::onResponse(HttpRequest, HttpReply reply) {
  dismissOverlay();
  co_return reply;
}

QCoro::Task<HttpReply> MainHttpInterceptor::onError(HttpClient& client, HttpRequest request,
                                                    HttpError error) {
  const QString path = client.urlFor(request).path();
  if (error.status() == 401 && !request.resent && !path.contains(QLatin1String("login"))) {
    // Once more, marked so that it is never sent a third time; its own handlers show and
    // dismiss the overlay and toast its failure.
    request.resent = true;
    co_return co_await client.send(std::move(request));
  }
  if (error.reply() && !error.reply()->bodyText().empty()) {
    qInfo().noquote() << "error.response";
    qInfo().noquote() << error.status() << path
                      << QString::fromStdString(redactedBody(request, *error.reply()));
  }
  toaster_->errorToast(toastText(error));
  dismissOverlay();
  throw error;
}

std::string MainHttpInterceptor::toastText(const HttpError& error) {
  if (!error.reply()) return error.message();
  const Json json = parseJson(error.reply()->bodyText());
  if (json.is_discarded() || !json.is_object()) return error.message();
  const auto message = json.find("message");
  if (message == json.end() || message->is_null()) return error.message();
  std::string text = message->is_string() ? message->get<std::string>() : message->dump();
  return text.empty() ? error.message() : text;
}

std::string MainHttpInterceptor::redactedBody(const HttpRequest& request, const HttpReply& reply) {
  std::vector<std::string> secrets;
  for (const auto& [key, value] : request.query) {
    if (isSecretKey(key)) secrets.push_back(value);
  }
  Json sent = parseJson(request.body);
  if (!sent.is_discarded()) maskJson(sent, &secrets);

  std::string text;
  if (reply.json) {
    Json copy = *reply.json;
    maskJson(copy, nullptr);
    text = copy.dump();
  } else {
    text = reply.text;
    Json parsed = parseJson(text);
    if (!parsed.is_discarded()) {
      maskJson(parsed, nullptr);
      text = parsed.dump();
    }
  }
  std::sort(secrets.begin(), secrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& secret : secrets) maskAll(text, secret);
  if (text.size() > kMaxLoggedBody) text = text.substr(0, kMaxLoggedBody) + "...";
  return text;
}

void MainHttpInterceptor::dismissOverlay() {
  if (overlay_->isShowing()) overlay_->dismiss();
}

}  // namespace zelvora
