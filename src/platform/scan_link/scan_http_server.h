#pragma once

#include <QHostAddress>
#include <QObject>
#include <chrono>
#include <cstdint>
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
  // the peer's limit closes the peer's own oldest unanswered one; beyond the
  // server's, the oldest unanswered one of the address holding the most, when
  // that address holds more than the newcomer's would with it. A connection
  // younger than `evictableAfter`, or answered, never makes way; when none may,
  // the newcomer is closed itself.
  int maxConnections = 256;
  int maxConnectionsPerPeer = 4;
  std::chrono::milliseconds evictableAfter{250};
  // Connections of a peer that may end without a request (closed, timed out,
  // made to make way, refused): `idleBurst` at once and `idlePerSecond` more
  // each second. Once they are spent, a new connection of the peer is closed
  // at once. A phone's connections each bring a request and spend nothing;
  // holders that come back as soon as they are closed are held to this rate,
  // too slow to renew every place within `evictableAfter`.
  int idleBurst = 10;
  double idlePerSecond = 2.0;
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
// ScanServerLimits). Every answer closes its connection. When the program has
// no descriptor left for a connection, accepting pauses for a moment and
// starts again by itself.
//
// Connections are accepted, read, limited and answered on a thread of the
// server's own; the handler runs on the thread that made the server, for
// complete and well-formed requests within their peer's rate only.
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
  // Runs the handler for request `id` and sends its answer back to the listening thread.
  void serve(std::uint64_t id, const ScanHttpRequest& request);

  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace zelvora
