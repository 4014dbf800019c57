/*
 * Turns a request into a URL, sends it through the transport and passes the outcome along the
 * interceptors. get, post and postMultipart only fill in an HttpRequest for send, which runs every
 * onRequest hook, awaits transfer, then walks the chain with onResponse or onError. The hooks run
 * in the order added, for replies and failures as well. An interceptor may call send again from
 * onError, and that nested request runs the whole chain afresh.
 */
#include "core/config/http_client.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/module_loader.h"
#include "core/network_module.h"

namespace zelvora {
namespace {

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool isAbsoluteUrl(const std::string& path) {
  const auto startsWith = [&](std::string_view prefix) {
    return path.size() >= prefix.size() && sameText(path.substr(0, prefix.size()), prefix);
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

HttpClient::HttpClient(HttpOptions options) : options_(std::move(options)) {}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
  interceptors_.push_back(std::move(interceptor));
}

QUrl HttpClient::urlFor(const HttpRequest& request) const {
  QUrl url;
  if (isAbsoluteUrl(request.path)) {
    url = QUrl(QString::fromStdString(request.path));
  } else {
    url = options_.baseUrl;
    QString base = url.path();
    while (base.endsWith('/')) base.chop(1);
    QString path = QString::fromStdString(request.path);
    if (!path.startsWith('/')) path.prepend('/');
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
  }
  if (!request.query.empty()) {
    // Everything but the unreserved characters is encoded, so '+', '&', '=', '#' and '%' in a
    // value arrive as they were.
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    // An absolute URL keeps the query it came with and the pairs follow it: "x=1" with the pair q,
    // "a b&c" becomes "x=1&q=a%20b%26c".
    for (const auto& [key, value] : request.query) {
      if (!query.isEmpty()) query += '&';
      query += QUrl::toPercentEncoding(QString::fromStdString(key));
      query += '=';
      query += QUrl::toPercentEncoding(QString::fromStdString(value));
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  }
  return url;
}

QCoro::Task<HttpReply> HttpClient::send(HttpRequest request) {
  // A copy, because the coroutine can be suspended for long: an interceptor added meanwhile does
  // not join a request halfway, and those in the chain stay alive until it ends.
  const auto chain = interceptors_;
  for (const auto& interceptor : chain) interceptor->onRequest(request);

  std::optional<HttpError> failure;
  HttpReply reply;
  try {
    reply = co_await transfer(request);
  } catch (const HttpError& error) {
    // Only stored here, since co_await is not allowed inside a catch block and the onError hooks
    // have to be awaited.
    failure = error;
  }
  if (!failure) {
    for (const auto& interceptor : chain) {
      // Each hook gets the reply the one before it returned. This runs outside the try blocks, so
      // an error thrown by onResponse goes straight to the caller without any onError.
      reply = co_await interceptor->onResponse(request, std::move(reply));
    }
    co_return reply;
  }
  for (const auto& interceptor : chain) {
    try {
      // The first hook that returns a reply settles the request and the later ones are not asked.
      // A hook that throws HttpError hands that error, perhaps a different one, to the next.
      co_return co_await interceptor->onError(*this, request, *failure);
    } catch (const HttpError& error) {
      failure = error;
    }
  }
  throw *failure;
}

QCoro::Task<HttpReply> HttpClient::get(std::string path, Pairs query) {
  HttpRequest request;
  request.method = "GET";
  request.path = std::move(path);
  request.query = std::move(query);
  co_return co_await send(std::move(request));
}

QCoro::Task<HttpReply> HttpClient::post(std::string path, std::string body, Pairs query) {
  HttpRequest request;
  request.method = "POST";
  request.path = std::move(path);
  request.query = std::move(query);
  request.body = std::move(body);
  co_return co_await send(std::move(request));
}

QCoro::Task<HttpReply> HttpClient::postMultipart(std::string path, std::vector<MultipartPart> parts,
                                                 Pairs query) {
  HttpRequest request;
  request.method = "POST";
  request.path = std::move(path);
  request.query = std::move(query);
  request.multipart = std::move(parts);
  co_return co_await send(std::move(request));
}

QCoro::Task<HttpReply> HttpClient::transfer(HttpRequest request) {
  // The network module comes with the first request; without it no request can leave.
  if (!transport_) {
    try {
      transport_ = network().newHttpTransport();
    } catch (const ModuleUnavailable&) {
      // Reported as an ordinary network failure, so that send passes it to the onError hooks.
      // transport_ stays null, and the next request tries to load the module again.
      throw HttpError(HttpErrorKind::kNetwork, HttpError::textFor(HttpErrorKind::kNetwork));
    }
  }
  // Made before the co_await: no temporary lives inside the awaited expression (GCC 12).
  QUrl url = urlFor(request);
  QCoro::Task<HttpReply> sent = transport_->transfer(std::move(url), std::move(request), options_);
  co_return co_await std::move(sent);
}

}  // namespace zelvora
