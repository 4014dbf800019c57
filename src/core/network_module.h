#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

namespace zelvora {

struct HttpOptions;
struct HttpReply;
struct HttpRequest;

// The wire of one HttpClient: a pool of connections.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Sends `request` to `url`: the reply of a 2xx status; HttpError for any other status, a
  // failure of the transport, a time-out or an unreadable body. `options` outlive the call.
  virtual QCoro::Task<HttpReply> transfer(QUrl url, HttpRequest request,
                                          const HttpOptions& options) = 0;
};

// One GET of a web address (pictures, map tiles, geocoding, document pictures).
struct WebGet {
  QUrl url;
  QString userAgent;                      // empty: none sent
  std::chrono::milliseconds timeout{0};   // without progress; 0: none
  qint64 maxBytes = -1;                   // aborted once it would pass this; negative: no cap
  bool preferCache = false;               // the session's disk cache before the network
};

struct WebGetResult {
  bool ok = false;  // neither a failure of the transport nor an HTTP error status
  int status = 0;   // the HTTP status; 0 without one
  QByteArray body;
  QString errorText;
};

// A GET underway; destroying it first aborts it and its `done` never runs.
class WebTransfer {
 public:
  virtual ~WebTransfer() = default;
};

// The connections (and, when given a folder, the disk cache) shared by a series of GETs. The
// transfers end with it.
class WebSession {
 public:
  virtual ~WebSession() = default;
  // Starts `request`; `done` runs once with the outcome, on this thread.
  virtual std::unique_ptr<WebTransfer> get(const WebGet& request,
                                           std::function<void(WebGetResult)> done) = 0;
  // `request` to its end.
  virtual QCoro::Task<WebGetResult> fetch(WebGet request) = 0;
};

// Qt Network and what it loads (TLS, Kerberos, proxies), in the network module loaded the
// first time the application talks to another machine.
class NetworkModule {
 public:
  virtual ~NetworkModule() = default;
  virtual std::unique_ptr<HttpTransport> newHttpTransport() const = 0;
  // `cacheFolder` empty: no disk cache.
  virtual std::unique_ptr<WebSession> newWebSession(const QString& cacheFolder) const = 0;
  // Whether a TCP connection to `host`:`port` opens within `timeout`; a refusal answers at
  // once, and the application quitting ends the wait.
  virtual QCoro::Task<bool> canConnect(QString host, quint16 port,
                                       std::chrono::milliseconds timeout) const = 0;
};

// The network module, loaded on the first call; throws ModuleUnavailable when it cannot be.
const NetworkModule& network();

}  // namespace zelvora
