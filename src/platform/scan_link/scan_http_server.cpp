#include "platform/scan_link/scan_http_server.h"

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/clock.h"
#include "core/error_text.h"
#include "core/log.h"
#include "platform/scan_link/link_address.h"

namespace zelvora {
namespace {

const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Unknown";
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query component with "+" for blanks and %XX escapes; nothing when an escape is broken.
std::optional<std::string> decodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<scan_link::Query> decodeQuery(std::string_view text) {
  scan_link::Query query;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('&', start), text.size());
    const std::string_view pair = text.substr(start, end - start);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      auto key = decodeComponent(pair.substr(0, eq));
      auto value = decodeComponent(eq == std::string_view::npos ? std::string_view()
                                                                : pair.substr(eq + 1));
      if (!key || !value) return std::nullopt;
      query.emplace_back(std::move(*key), std::move(*value));
    }
    start = end + 1;
  }
  return query;
}

// What a request's head asks for: an answer, or closing the connection.
struct Verdict {
  bool close = false;
  int status = 0;
  scan_link::Query query;
};

Verdict judge(std::string_view head, const ScanServerLimits& limits) {
  const auto bad = [](int status) { return Verdict{.status = status}; };
  std::size_t lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  // The headers: only a body is refused, so only the body's headers are read.
  while (lineEnd != std::string_view::npos) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string_view line = head.substr(lineEnd + 2, next == std::string_view::npos
                                                               ? std::string_view::npos
                                                               : next - lineEnd - 2);
    lineEnd = next;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return bad(400);
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (name == "transfer-encoding") return bad(400);
    if (name == "content-length" && value != "0") return bad(400);
  }
  const std::size_t sp1 = requestLine.find(' ');
  const std::size_t sp2 =
      sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
  if (sp1 == 0 || sp2 == std::string_view::npos || sp2 == sp1 + 1 ||
      requestLine.find(' ', sp2 + 1) != std::string_view::npos) {
    return bad(400);
  }
  const std::string_view method = requestLine.substr(0, sp1);
  const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = requestLine.substr(sp2 + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return bad(400);
  if (method != "GET") return bad(405);
  if (target.front() != '/') return bad(400);
  const std::size_t mark = target.find('?');
  if (target.substr(0, mark) != "/") return bad(404);
  if (mark == std::string_view::npos || mark + 1 == target.size()) return bad(400);
  const std::string_view rawQuery = target.substr(mark + 1);
  if (rawQuery.size() > static_cast<std::size_t>(limits.maxQueryBytes)) {
    return Verdict{.close = true};
  }
  std::optional<scan_link::Query> query = decodeQuery(rawQuery);
  if (!query) return bad(400);
  return Verdict{.status = 200, .query = std::move(*query)};
}

}  // namespace

struct ScanHttpServer::Impl {
  struct Bucket {
    double tokens = 0;
    std::int64_t atUs = 0;
  };
  // One connection's progress.
  struct Connection {
    QByteArray head;
    bool answered = false;
    bool dropped = false;
  };

  // An open connection, oldest first in `live`.
  struct Live {
    QPointer<QTcpSocket> socket;
    std::shared_ptr<Connection> state;
    QString peer;
  };

  Handler handler;
  ScanServerLimits limits;
  QHash<QString, Bucket> buckets;
  std::vector<Live> live;
  int open = 0;
  QTcpServer server;

  Impl(Handler h, ScanServerLimits l) : handler(std::move(h)), limits(l) {}

  // Takes one request from the peer's allowance; false when it has none left.
  bool takeToken(const QString& peer) {
    const std::int64_t now = Clock::now().microsecondsSinceEpoch();
    if (buckets.size() > 256) {
      // Forget the peers whose allowance is whole again.
      for (auto it = buckets.begin(); it != buckets.end();) {
        const double refill = static_cast<double>(now - it->atUs) / 1e6 * limits.perSecond;
        it = it->tokens + refill >= limits.burst ? buckets.erase(it) : std::next(it);
      }
    }
    auto it = buckets.find(peer);
    if (it == buckets.end()) it = buckets.insert(peer, Bucket{static_cast<double>(limits.burst), now});
    Bucket& b = *it;
    if (now > b.atUs) {
      b.tokens = std::min<double>(limits.burst,
                                  b.tokens + static_cast<double>(now - b.atUs) / 1e6 * limits.perSecond);
      b.atUs = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
  }

  void drop(QTcpSocket* socket, Connection& c) {
    if (c.dropped) return;
    c.dropped = true;
    --open;
    socket->abort();
    socket->deleteLater();
  }

  void answer(QTcpSocket* socket, Connection& c, int status, std::string_view body) {
    c.answered = true;
    socket->write(replyBytes(status, body));
    socket->disconnectFromHost();
  }

  // Makes room for one more connection of `peer`: closes the oldest unanswered
  // connection of the peer when it is at its limit, then the oldest unanswered
  // one of all when the server is. False when no room could be made.
  bool makeRoom(const QString& peer) {
    live.erase(std::remove_if(live.begin(), live.end(),
                              [](const Live& l) { return !l.socket || l.state->dropped; }),
               live.end());
    const auto evictOldest = [this](const QString* of) {
      for (Live& l : live) {
        if (of && l.peer != *of) continue;
        if (l.state->answered) continue;
        drop(l.socket, *l.state);
        return true;
      }
      return false;
    };
    const auto fromPeer = std::count_if(live.begin(), live.end(),
                                        [&](const Live& l) { return l.peer == peer; });
    if (fromPeer >= limits.maxConnectionsPerPeer && !evictOldest(&peer)) return false;
    if (open >= limits.maxConnections && !evictOldest(nullptr)) return false;
    return true;
  }

  void acceptAll() {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      const QString peer = socket->peerAddress().toString();
      if (!makeRoom(peer)) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      ++open;
      auto c = std::make_shared<Connection>();
      live.push_back(Live{socket, c, peer});
      QObject::connect(socket, &QAbstractSocket::disconnected, socket,
                       [this, socket, c] { drop(socket, *c); });
      QTimer::singleShot(limits.requestTimeout, socket, [this, socket, c] { drop(socket, *c); });
      if (!takeToken(peer)) {
        answer(socket, *c, 429, {});
        continue;
      }
      QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, c] { read(socket, c); });
    }
  }

  void read(QTcpSocket* socket, const std::shared_ptr<Connection>& c) {
    if (c->answered || c->dropped) {
      socket->readAll();
      return;
    }
    const qint64 room = limits.maxHeaderBytes - c->head.size();
    c->head.append(socket->read(std::max<qint64>(room, 0) + 1));
    const qsizetype end = c->head.indexOf("\r\n\r\n");
    if (end < 0 ? c->head.size() > limits.maxHeaderBytes : end + 4 > limits.maxHeaderBytes) {
      drop(socket, *c);
      return;
    }
    if (end < 0) return;
    Verdict verdict = judge(std::string_view(c->head.constData(), static_cast<std::size_t>(end)),
                            limits);
    if (verdict.close) {
      drop(socket, *c);
      return;
    }
    if (verdict.status != 200) {
      answer(socket, *c, verdict.status, {});
      return;
    }
    const ScanHttpRequest request{.peer = socket->peerAddress(), .query = std::move(verdict.query)};
    c->answered = true;  // nothing more is read while the handler runs
    const QPointer<QTcpSocket> alive(socket);
    ScanHttpReply reply;
    try {
      reply = handler(request);
    } catch (const std::exception& e) {
      logError("scan server: " + errorText(e));
      reply = ScanHttpReply{.status = 500};
    }
    if (!alive || c->dropped) return;
    answer(socket, *c, reply.status, reply.body);
  }
};

ScanHttpServer::ScanHttpServer(Handler handler, ScanServerLimits limits, QObject* parent)
    : QObject(parent), d_(std::make_unique<Impl>(std::move(handler), limits)) {
  connect(&d_->server, &QTcpServer::newConnection, this, [this] { d_->acceptAll(); });
}

ScanHttpServer::~ScanHttpServer() { close(); }

void ScanHttpServer::listen(const QHostAddress& address, quint16 port) {
  if (!isLinkAddress(address)) {
    throw std::runtime_error("the scan server listens on a private or link-local address only, not " +
                             address.toString().toStdString());
  }
  d_->server.close();
  if (!d_->server.listen(address, port)) {
    throw std::runtime_error("cannot listen on " + address.toString().toStdString() + ":" +
                             std::to_string(port) + ": " +
                             d_->server.errorString().toStdString());
  }
}

void ScanHttpServer::close() {
  d_->server.close();
  for (const Impl::Live& l : d_->live) {
    if (l.socket) l.socket->abort();
  }
  d_->live.clear();
}

bool ScanHttpServer::isListening() const { return d_->server.isListening(); }
QHostAddress ScanHttpServer::address() const { return d_->server.serverAddress(); }
quint16 ScanHttpServer::port() const { return d_->server.serverPort(); }

QByteArray ScanHttpServer::replyBytes(int status, std::string_view body) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
  out += "content-type: " + QByteArray(scan_link::kContentType.data(),
                                       static_cast<qsizetype>(scan_link::kContentType.size())) +
         "\r\n";
  out += "content-length: " + QByteArray::number(static_cast<qsizetype>(body.size())) + "\r\n";
  if (status == 405) out += "allow: GET\r\n";
  out += "connection: close\r\n\r\n";
  out.append(body.data(), static_cast<qsizetype>(body.size()));
  return out;
}

}  // namespace zelvora
