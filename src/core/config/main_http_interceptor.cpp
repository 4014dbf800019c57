#include "core/config/main_http_interceptor.h"

#include <QDebug>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "core/config/http_client.h"
#include "core/json_text.h"
#include "core/log.h"

namespace zelvora {
namespace {

constexpr std::size_t kMaxLoggedBody = 2000;
// Bodies above this size are neither decoded again nor shown.
constexpr std::size_t kMaxRedactedBody = 1024 * 1024;
constexpr const char* kMask = "***";

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isSecretKey(const std::string& key) {
  const std::string k = lower(key);
  return k.find("password") != std::string::npos || k.find("token") != std::string::npos ||
         k.find("secret") != std::string::npos || k == "apiobjetid" || k == "apiobjectid";
}

// A secret as a reply may echo it: as sent, percent-encoded (either case of
// hex digits, blanks as %20 or '+') and JSON-escaped (non-ASCII characters
// and '/' escaped or not).
std::vector<std::string> secretForms(const std::string& secret) {
  std::vector<std::string> forms{secret};
  const std::string encoded =
      QUrl::toPercentEncoding(QString::fromStdString(secret)).toStdString();
  forms.push_back(encoded);
  std::string lowerHex = encoded;
  for (std::size_t at = lowerHex.find('%'); at != std::string::npos && at + 2 < lowerHex.size();
       at = lowerHex.find('%', at + 1)) {
    for (std::size_t i = at + 1; i <= at + 2; ++i) {
      lowerHex[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerHex[i])));
    }
  }
  forms.push_back(lowerHex);
  std::string form;
  form.reserve(encoded.size());
  for (std::size_t at = 0; at < encoded.size(); ++at) {
    if (encoded.compare(at, 3, "%20") == 0) {
      form += '+';
      at += 2;
    } else {
      form += encoded[at];
    }
  }
  forms.push_back(form);
  for (const bool ascii : {false, true}) {
    std::string json = Json(secret).dump(-1, ' ', ascii, Json::error_handler_t::replace);
    json = json.substr(1, json.size() - 2);
    forms.push_back(json);
    for (std::size_t at = json.find('/'); at != std::string::npos; at = json.find('/', at + 2)) {
      json.replace(at, 1, "\\/");
    }
    forms.push_back(json);
  }
  return forms;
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

bool hasPasswordKey(const Json& json) {
  if (json.is_object()) {
    for (auto it = json.begin(); it != json.end(); ++it) {
      if (lower(it.key()).find("password") != std::string::npos || hasPasswordKey(it.value())) {
        return true;
      }
    }
  } else if (json.is_array()) {
    for (const Json& element : json) {
      if (hasPasswordKey(element)) return true;
    }
  }
  return false;
}

// A login, or any request that sends a password: a reply may echo it in an encoding no mask
// knows (encoded twice, as HTML entities, \u-escaped), so its body is never written out.
bool sendsPassword(const HttpRequest& request, const QString& path) {
  if (path.contains(QLatin1String("login"), Qt::CaseInsensitive)) return true;
  for (const auto& [key, value] : request.query) {
    if (lower(key).find("password") != std::string::npos) return true;
  }
  if (request.body.find("assword") == std::string::npos) return false;
  // A body that is not JSON (a form) and names a password counts as sending it.
  const Json body = parseJson(request.body);
  return body.is_discarded() || hasPasswordKey(body);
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
    // For a request that sent a password, our own short text stands for the body.
    const std::string body = sendsPassword(request, path) ? error.message()
                                                          : redactedBody(request, *error.reply());
    qInfo().noquote() << error.status() << path << QString::fromStdString(body);
  }
  toaster_->errorToast(toastText(error));
  dismissOverlay();
  throw error;
}

std::string MainHttpInterceptor::toastText(const HttpError& error) {
  if (!error.reply()) return error.message();
  const HttpReply& reply = *error.reply();
  // A large text body is not decoded a second time.
  const Json json = reply.json ? *reply.json
                               : (reply.text.size() <= kMaxRedactedBody ? parseJson(reply.text)
                                                                       : Json(nullptr));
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
    maskJson(copy, &secrets);
    text = copy.dump(-1, ' ', false, Json::error_handler_t::replace);
  } else if (reply.text.size() > kMaxRedactedBody) {
    // Too large to mask by its keys: not shown.
    return "(" + std::to_string(reply.text.size()) + " bytes not shown)";
  } else {
    text = reply.text;
    Json parsed = parseJson(text);
    if (!parsed.is_discarded()) {
      maskJson(parsed, &secrets);
      text = parsed.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
  }
  std::vector<std::string> forms;
  for (const auto& secret : secrets) {
    for (std::string& form : secretForms(secret)) forms.push_back(std::move(form));
  }
  std::sort(forms.begin(), forms.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& form : forms) maskAll(text, form);
  if (text.size() > kMaxLoggedBody) text = text.substr(0, kMaxLoggedBody) + "...";
  // What came from outside never writes a line of its own on the console.
  return consoleSafe(text);
}

void MainHttpInterceptor::dismissOverlay() {
  if (overlay_->isShowing()) overlay_->dismiss();
}

}  // namespace zelvora
