// The network module (libzelvora_network.so): the HTTP client's wire, web GETs and TCP
// connection attempts over Qt Network.
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <utility>

#include "core/config/qt_http_transport.h"
#include "core/module_loader.h"
#include "core/network_module.h"

namespace zelvora {
namespace {

QNetworkRequest webRequestFor(const WebGet& get) {
  QNetworkRequest request(get.url);
  if (!get.userAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, get.userAgent);
  if (get.timeout.count() > 0) request.setTransferTimeout(static_cast<int>(get.timeout.count()));
  if (get.preferCache) {
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  }
  return request;
}

// Aborts `reply` once it announces or brings more than `maxBytes`.
void capWebReply(QNetworkReply* reply, qint64 maxBytes) {
  if (maxBytes < 0) return;
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply, maxBytes](qint64 received, qint64 total) {
                     if (received > maxBytes || total > maxBytes) reply->abort();
                   });
}

WebGetResult webResultOf(QNetworkReply* reply) {
  WebGetResult result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.ok = reply->error() == QNetworkReply::NoError &&
              (result.status == 0 || (result.status >= 200 && result.status < 300));
  if (reply->error() != QNetworkReply::NoError) result.errorText = reply->errorString();
  if (result.ok) result.body = reply->readAll();
  return result;
}

class QtWebTransfer final : public WebTransfer {
 public:
  // `context` (a child of the reply) holds the caller's connections.
  QtWebTransfer(QNetworkReply* reply, QObject* context) : reply_(reply), context_(context) {}
  ~QtWebTransfer() override {
    if (!reply_ || reply_->isFinished()) return;
    delete context_.data();  // `done` is not called
    reply_->abort();
    reply_->deleteLater();
  }

 private:
  QPointer<QNetworkReply> reply_;
  QPointer<QObject> context_;
};

class QtWebSession final : public WebSession {
 public:
  explicit QtWebSession(const QString& cacheFolder) {
    if (cacheFolder.isEmpty()) return;
    auto* cache = new QNetworkDiskCache(&network_);
    cache->setCacheDirectory(cacheFolder);
    network_.setCache(cache);
  }

  std::unique_ptr<WebTransfer> get(const WebGet& request,
                                   std::function<void(WebGetResult)> done) override {
    QNetworkReply* reply = network_.get(webRequestFor(request));
    capWebReply(reply, request.maxBytes);
    auto* context = new QObject(reply);
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, done = std::move(done)]() mutable {
                       reply->deleteLater();
                       const auto report = std::move(done);
                       report(webResultOf(reply));
                     });
    return std::make_unique<QtWebTransfer>(reply, context);
  }

  QCoro::Task<WebGetResult> fetch(WebGet request) override {
    // Deleted later: the wait ends inside the reply's own signal.
    const auto later = [](QNetworkReply* r) { r->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(network_.get(webRequestFor(request)),
                                                          later);
    capWebReply(reply.get(), request.maxBytes);
    if (!reply->isFinished()) {
      auto waiter = qCoro(reply.get());
      co_await waiter.waitForFinished();
    }
    co_return webResultOf(reply.get());
  }

 private:
  QNetworkAccessManager network_;
};

class NetworkModuleImpl final : public NetworkModule {
 public:
  std::unique_ptr<HttpTransport> newHttpTransport() const override {
    return std::make_unique<QtHttpTransport>();
  }

  std::unique_ptr<WebSession> newWebSession(const QString& cacheFolder) const override {
    return std::make_unique<QtWebSession>(cacheFolder);
  }

  // Waits on the socket's own state changes, so a refused port answers at once instead of at
  // the end of the time-out.
  QCoro::Task<bool> canConnect(QString host, quint16 port,
                               std::chrono::milliseconds timeout) const override {
    QTcpSocket socket;
    // A wait cut short by the application quitting ends here, instead of leaving this step
    // suspended (and all it holds) when the event loop is gone.
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, &socket, [&socket] { socket.abort(); });
    }
    socket.connectToHost(host, port);
    const QDeadlineTimer deadline(timeout);
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline.remainingTimeAsDuration());
      if (left.count() <= 0) break;
      const auto changed = co_await qCoro(&socket, &QAbstractSocket::stateChanged, left);
      if (!changed) break;
    }
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    co_return connected;
  }
};

}  // namespace
}  // namespace zelvora

ZELVORA_MODULE_ENTRY(network, zelvora::NetworkModule, zelvora::NetworkModuleImpl)
