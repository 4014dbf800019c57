// The HTTP client's wire over Qt Network (part of the network module).
#include "core/config/qt_http_transport.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/config/http_client.h"
#include "core/json_list_reader.h"

namespace zelvora {
namespace {

bool sameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// application/json, or any type ending in +json; parameters and case do not matter.
bool declaresJson(const std::string& contentType) {
  std::string mime = contentType.substr(0, contentType.find(';'));
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  mime.erase(mime.begin(), std::find_if(mime.begin(), mime.end(), notSpace));
  mime.erase(std::find_if(mime.rbegin(), mime.rend(), notSpace).base(), mime.end());
  for (char& c : mime) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return mime == "application/json" ||
         (mime.size() > 5 && mime.compare(mime.size() - 5, 5, "+json") == 0);
}

// Quotes and line breaks would end a multipart header early.
QByteArray headerSafe(const std::string& text) {
  QByteArray out;
  for (char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

QHttpMultiPart* buildMultipart(const std::vector<MultipartPart>& parts) {
  auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const auto& part : parts) {
    QHttpPart http;
    QByteArray disposition = "form-data; name=\"" + headerSafe(part.name) + "\"";
    if (!part.fileName.empty()) disposition += "; filename=\"" + headerSafe(part.fileName) + "\"";
    http.setRawHeader("Content-Disposition", disposition);
    if (!part.contentType.empty()) http.setRawHeader("Content-Type", headerSafe(part.contentType));
    http.setBody(part.data);
    multi->append(http);
  }
  return multi;
}

HttpErrorKind kindFor(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      return HttpErrorKind::kConnectionFailed;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
      return HttpErrorKind::kConnectionLost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
      return HttpErrorKind::kReceiveTimeout;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
      return HttpErrorKind::kRedirectRefused;
    case QNetworkReply::OperationCanceledError:
      return HttpErrorKind::kCancelled;
    default:
      return HttpErrorKind::kNetwork;
  }
}

// Errors of the transport, as opposed to the ones Qt derives from an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolUnknownError ||
         error == QNetworkReply::ProtocolFailure;
}

// Watches one reply: the overall deadline, the three time-outs and the size cap. Qt 6.4 has a single transfer
// time-out, so the phases are told apart by the reply's signals:
//   connect  until the first byte of the request is written or of the reply is read;
//   send     until the whole body is written, restarted by each chunk;
//   receive  once the request is out, restarted by each chunk of the reply.
// Qt reports the request as sent once the headers are out, so the body's own progress decides
// when sending ends. The deadline runs from the start to the end of the whole request, so a
// reply that trickles in never keeps it open longer. A failure aborts the reply from the event loop, never from inside one of
// its signals.
class TransferWatch {
 public:
  static constexpr qint64 kReadBufferBytes = 1024 * 1024;

  TransferWatch(QNetworkReply* reply, const HttpOptions& options, bool hasBody)
      : reply_(reply), options_(options), bodySent_(!hasBody) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { fail(timeoutKind()); });
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, &context_,
                     [this] { fail(HttpErrorKind::kRequestTimeout); });
    deadline_.start(options_.requestTimeout);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &context_,
                     [this](qint64 sent, qint64 total) {
                       if (phase_ == Phase::kReceive || sent <= 0) return;
                       if (total > 0 && sent >= total) {
                         bodySent_ = true;
                         enter(Phase::kReceive);
                       } else {
                         enter(Phase::kSend);
                       }
                     });
    QObject::connect(reply, &QNetworkReply::requestSent, &context_, [this] {
      if (bodySent_) {
        enter(Phase::kReceive);
      } else if (phase_ == Phase::kConnect) {
        enter(Phase::kSend);
      }
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &context_, [this] {
      enter(Phase::kReceive);
      const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
      if (length.isValid() && length.toLongLong() > options_.maxReplyBytes) {
        fail(HttpErrorKind::kReplyTooLarge);
      } else if (length.isValid() && length.toLongLong() > 0 && body_.empty()) {
        // A known length is taken in one buffer of that size.
        body_.reserve(static_cast<std::size_t>(length.toLongLong()));
      }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &context_, [this] {
      enter(Phase::kReceive);
      read();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &context_,
                     [this](qint64 received, qint64) {
                       if (received > 0) enter(Phase::kReceive);
                     });
    QObject::connect(reply, &QNetworkReply::redirected, &context_, [this](const QUrl&) {
      body_.clear();
      enter(Phase::kConnect);
    });
    QObject::connect(reply, &QNetworkReply::finished, &context_, [this] {
      timer_.stop();
      deadline_.stop();
    });
    // Qt's own buffer stays small: the body is taken as it comes.
    reply->setReadBufferSize(kReadBufferBytes);
    enter(Phase::kConnect);
  }

  const std::optional<HttpErrorKind>& failure() const { return failure_; }

  // The body read so far plus what is left in the reply.
  std::string takeBody() {
    read();
    return std::move(body_);
  }

 private:
  enum class Phase { kConnect, kSend, kReceive };

  void enter(Phase phase) {
    if (failure_) return;
    phase_ = phase;
    switch (phase) {
      case Phase::kConnect:
        timer_.start(options_.connectTimeout);
        break;
      case Phase::kSend:
        timer_.start(options_.sendTimeout);
        break;
      case Phase::kReceive:
        timer_.start(options_.receiveTimeout);
        break;
    }
  }

  HttpErrorKind timeoutKind() const {
    switch (phase_) {
      case Phase::kConnect:
        return HttpErrorKind::kConnectTimeout;
      case Phase::kSend:
        return HttpErrorKind::kSendTimeout;
      case Phase::kReceive:
        break;
    }
    return HttpErrorKind::kReceiveTimeout;
  }

  // Takes what the reply holds. The body never grows past the cap: what
  // would pass it fails the request before it is read.
  void read() {
    if (failure_ || !reply_) return;
    for (;;) {
      const qint64 available = reply_->bytesAvailable();
      if (available <= 0) return;
      const auto held = static_cast<std::int64_t>(body_.size());
      if (available > options_.maxReplyBytes - held) {
        body_ = std::string();
        fail(HttpErrorKind::kReplyTooLarge);
        return;
      }
      const auto needed = static_cast<std::size_t>(held + available);
      if (needed > body_.capacity()) {
        // Doubling, but never past the cap, so that memory stays within it.
        body_.reserve(std::min(std::max(needed, body_.capacity() * 2),
                               static_cast<std::size_t>(options_.maxReplyBytes)));
      }
      body_.resize(needed);
      const qint64 got = reply_->read(body_.data() + held, available);
      body_.resize(static_cast<std::size_t>(held + std::max<qint64>(got, 0)));
      if (got <= 0) return;
    }
  }

  void fail(HttpErrorKind kind) {
    if (failure_) return;
    failure_ = kind;
    timer_.stop();
    deadline_.stop();
    if (reply_) QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
  }

  QObject context_;  // owns the connections: none outlives the watch
  QPointer<QNetworkReply> reply_;
  const HttpOptions& options_;
  QTimer timer_;
  QTimer deadline_;
  Phase phase_ = Phase::kConnect;
  bool bodySent_;
  std::string body_;
  std::optional<HttpErrorKind> failure_;
};

// Error bodies above this size are kept as text, never decoded.
constexpr std::size_t kMaxDecodedErrorBytes = 1024 * 1024;

struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

QCoro::Task<HttpReply> QtHttpTransport::transfer(QUrl url, HttpRequest request,
                                                 const HttpOptions& options) {
  QNetworkRequest wire(url);
  wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    QNetworkRequest::SameOriginRedirectPolicy);
  wire.setMaximumRedirectsAllowed(options.maxRedirects);
  // No cookie is ever stored or sent, no cached answer used.
  wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  wire.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  wire.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  bool hasContentType = false;
  for (const auto& [name, value] : request.headers) {
    hasContentType = hasContentType || sameHeaderName(name, "Content-Type");
    wire.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  if (!hasContentType && !request.multipart) {
    wire.setRawHeader("Content-Type", HttpClient::kDefaultContentType);
  }

  const QByteArray method = QByteArray::fromStdString(request.method).toUpper();
  QNetworkReply* raw = nullptr;
  if (request.multipart) {
    QHttpMultiPart* multi = buildMultipart(*request.multipart);
    raw = method == "POST" ? network_.post(wire, multi)
                           : network_.sendCustomRequest(wire, method, multi);
    multi->setParent(raw);
  } else if (method == "GET" && request.body.empty()) {
    raw = network_.get(wire);
  } else if (method == "POST") {
    raw = network_.post(wire, QByteArray::fromStdString(request.body));
  } else {
    raw = network_.sendCustomRequest(wire, method, QByteArray::fromStdString(request.body));
  }
  std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
  TransferWatch watch(reply.get(), options, request.multipart || !request.body.empty());
  if (!reply->isFinished()) {
    auto waiter = qCoro(reply.get());
    co_await waiter.waitForFinished();
  }

  if (const auto& kind = watch.failure()) throw HttpError(*kind, HttpError::textFor(*kind));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (isTransportError(reply->error()) || !status.isValid()) {
    const HttpErrorKind kind = kindFor(reply->error());
    throw HttpError(kind, HttpError::textFor(kind));
  }
  std::string body = watch.takeBody();
  if (const auto& kind = watch.failure()) throw HttpError(*kind, HttpError::textFor(*kind));

  HttpReply result;
  result.status = status.toInt();
  result.statusMessage =
      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().toStdString();
  for (const auto& [name, value] : reply->rawHeaderPairs()) {
    result.headers.emplace_back(name.toStdString(), value.toStdString());
  }
  const bool ok = result.status >= 200 && result.status <= 299;
  // A large error body stays text: its decoded form would weigh several times as much.
  if (declaresJson(result.header("Content-Type")) && !body.empty() &&
      (ok || body.size() <= kMaxDecodedErrorBytes)) {
    // Too deep a nesting reads as no JSON at all.
    if (ok && request.readJson) {
      if (!request.readJson(body)) {
        result.text = std::move(body);
        throw HttpError(HttpErrorKind::kUnreadableReply,
                        HttpError::textFor(HttpErrorKind::kUnreadableReply), std::move(result));
      }
      co_return result;  // read by the caller
    }
    // Read in time proportional to its size, and refused as soon as its
    // reading would pass what it should hold.
    JsonListLimits limits;
    limits.maxMemory = static_cast<std::size_t>(options.maxReplyBytes);
    if (ok && request.jsonLimits) limits = *request.jsonLimits;
    Json json;
    const JsonRead read = readJsonValue(body, &limits, json);
    if (read == JsonRead::value) {
      result.json = std::move(json);
    } else if (ok && read == JsonRead::refused) {
      throw HttpError(HttpErrorKind::kReplyTooLarge,
                      HttpError::textFor(HttpErrorKind::kReplyTooLarge));
    } else {
      result.text = std::move(body);
      if (ok)
        throw HttpError(HttpErrorKind::kUnreadableReply,
                        HttpError::textFor(HttpErrorKind::kUnreadableReply), std::move(result));
    }
  } else {
    result.text = std::move(body);
  }
  if (!ok) throw HttpError::fromStatus(std::move(result));
  co_return result;
}

}  // namespace zelvora
