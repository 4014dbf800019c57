#pragma once

#include <QHostAddress>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/scan_link/scan_link_wire.h"

namespace zelvora {

// One request the server accepted: a GET of "/" with its query decoded.
struct ScanHttpRequest {
  QHostAddress peer;
  scan_link::Query query;
};

// The answer: a status and a plain text body.
struct ScanHttpReply {
  int status = 200;
  std::string body;
};

// What a request may cost the server.
struct ScanServerLimits {
  // Request line and headers, their blank line included.
  int maxHeaderBytes = 4096;
  // The query, as sent (before decoding).
  int maxQueryBytes = 1024;
  // The request line and head (the whole request: it has no body) must have
  // arrived within this time.
  std::chrono::milliseconds requestTimeout{2000};
  // Connections open at once, and from one peer address. A connection beyond
  // either closes the oldest unanswered one it competes with (the peer's own
  // first); when every one of those is answered already, it is closed itself.
  int maxConnections = 16;
  int maxConnectionsPerPeer = 4;
  // Requests a peer may send at once, and how many more each second.
  int burst = 20;
  double perSecond = 10.0;
};

// A small HTTP/1.1 server for the barcode link, one request per connection.
// It answers only a GET of "/" with a query and no body: any other method
// gets 405, another path 404, a request without a query or badly formed 400,
// a peer over its request rate 429 (the rate is counted on the injectable
// clock). A request whose head or query is too large, or that has not fully
// arrived in time, is closed without an answer, and so is the oldest
// unanswered connection when the open ones reach a limit (see
// ScanServerLimits). Every answer closes its connection.
class ScanHttpServer final : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<ScanHttpReply(const ScanHttpRequest&)>;

  explicit ScanHttpServer(Handler handler, ScanServerLimits limits = {},
                          QObject* parent = nullptr);
  ~ScanHttpServer() override;

  // Listens on `address` alone. Throws std::runtime_error, saying why, for an
  // address the link may not use (see isLinkAddress) or a port that cannot be
  // bound.
  void listen(const QHostAddress& address, quint16 port);
  // Stops listening and closes every open connection.
  void close();
  bool isListening() const;
  QHostAddress address() const;
  quint16 port() const;

  // The bytes of an answer, as sent.
  static QByteArray replyBytes(int status, std::string_view body);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace zelvora
