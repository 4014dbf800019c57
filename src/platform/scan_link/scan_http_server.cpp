#include "platform/scan_link/scan_http_server.h"

#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/crash_stack.h"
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

constexpr int kListenBacklog = 256;
// Connections accepted before the thread turns to its other work (requests to read, connections
// that timed out), however many are waiting.
constexpr int kAcceptBatch = 64;
// How long accepting pauses when the program has no descriptor left for a connection: the
// waiting connection stays in the system's queue, and the listening socket would tell of it
// again at once.
constexpr std::chrono::milliseconds kAcceptPause{500};

// Each peer's allowance: `burst` at once and `perSecond` more each second, counted on the
// injectable clock.
class Allowance {
 public:
  Allowance(int burst, double perSecond) : burst_(burst), perSecond_(perSecond) {}

  // Whether the peer has one left.
  bool left(const QString& peer) { return of(peer).tokens >= 1.0; }
  // Takes one; false when the peer had none left.
  bool take(const QString& peer) {
    Bucket& b = of(peer);
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
  }

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t atUs = 0;
  };

  Bucket& of(const QString& peer) {
    const std::int64_t now = Clock::now().microsecondsSinceEpoch();
    const auto refilled = [&](const Bucket& b) {
      return std::min<double>(burst_,
                              b.tokens + static_cast<double>(now - b.atUs) / 1e6 * perSecond_);
    };
    if (buckets_.size() > 256) {
      // Forget the peers whose allowance is whole again.
      for (auto it = buckets_.begin(); it != buckets_.end();) {
        it = refilled(*it) >= burst_ ? buckets_.erase(it) : std::next(it);
      }
    }
    auto it = buckets_.find(peer);
    if (it == buckets_.end()) it = buckets_.insert(peer, Bucket{static_cast<double>(burst_), now});
    if (now > it->atUs) {
      it->tokens = refilled(*it);
      it->atUs = now;
    }
    return *it;
  }

  int burst_;
  double perSecond_;
  QHash<QString, Bucket> buckets_;
};

// Bytes in and out on a thread of its own: accepting, reading, the limits and the answers, so that
// connections coming and going by the thousand never reach the interface thread. Only complete,
// well-formed requests within their peer's rate go to the handler, through `dispatch`.
class Listener final : public QObject {
 public:
  using Dispatch = std::function<void(std::uint64_t id, ScanHttpRequest request)>;

  Listener(ScanServerLimits limits, Dispatch dispatch)
      : limits_(limits), dispatch_(std::move(dispatch)) {
    // Room in the system's queue for a burst of new connections, so that the phone's is not
    // dropped while holders come and go.
    server_.setListenBacklogSize(kListenBacklog);
    resume_.setSingleShot(true);
    resume_.setInterval(kAcceptPause);
    connect(&resume_, &QTimer::timeout, this, [this] {
      if (accepting_) accepting_->setEnabled(true);
    });
  }

  // The error text, empty when it listens.
  QString listen(const QHostAddress& address, quint16 port) {
    resume_.stop();
    accepting_.reset();
    server_.close();
    if (!server_.listen(address, port)) return server_.errorString();
    // The listening socket is read here rather than by QTcpServer, which accepts for as long as
    // connections keep coming: holders that come back as soon as they are closed would keep
    // the thread from ever reading a request or ending a connection.
    server_.pauseAccepting();
    accepting_ = std::make_unique<QSocketNotifier>(server_.socketDescriptor(),
                                                   QSocketNotifier::Read);
    connect(accepting_.get(), &QSocketNotifier::activated, this, [this] { acceptSome(); });
    return {};
  }
  QHostAddress address() const { return server_.serverAddress(); }
  quint16 port() const { return server_.serverPort(); }

  void close() {
    resume_.stop();
    accepting_.reset();
    server_.close();
    while (!open_.empty()) drop(open_.begin()->first);
  }

  // The handler's answer to request `id`, unless its connection is gone.
  void answer(std::uint64_t id, int status, const std::string& body) {
    const auto it = open_.find(id);
    if (it != open_.end()) send(it->second, status, body);
  }

 private:
  using Steady = std::chrono::steady_clock;
  // One open connection; `open_` holds them oldest first (ids only grow).
  struct Connection {
    QTcpSocket* socket = nullptr;
    QString peer;
    Steady::time_point openedAt;
    QByteArray head;
    // Answered, or handed to the handler: nothing more is read.
    bool answered = false;
  };

  void drop(std::uint64_t id) {
    const auto it = open_.find(id);
    if (it == open_.end()) return;
    QTcpSocket* socket = it->second.socket;
    // A connection that ends without a request counts against its peer.
    if (!it->second.answered) idle_.take(it->second.peer);
    if (--perPeer_[it->second.peer] == 0) perPeer_.remove(it->second.peer);
    open_.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }

  void send(Connection& c, int status, std::string_view body) {
    c.answered = true;
    c.socket->write(ScanHttpServer::replyBytes(status, body));
    c.socket->disconnectFromHost();
  }

  // The connection that makes way for one more of `peer`, or none: an unanswered one open for
  // evictableAfter at least, the peer's own oldest when the peer is at its limit, else, when
  // the server is full, the oldest of the address holding the most when that address holds
  // more than the peer would with the new one. A newcomer thus never closes a peer's last
  // connections for another's, nor one just opened.
  std::optional<std::uint64_t> victim(const QString& peer, bool ownOnly) const {
    const Steady::time_point youngest = Steady::now() - limits_.evictableAfter;
    const int mine = perPeer_.value(peer);
    std::optional<std::uint64_t> found;
    int most = 0;
    for (const auto& [id, c] : open_) {
      if (c.answered || c.openedAt > youngest) continue;
      if (ownOnly) {
        if (c.peer == peer) return id;
        continue;
      }
      const int held = perPeer_.value(c.peer);
      if (held > mine + 1 && held > most) {
        found = id;
        most = held;
      }
    }
    return found;
  }

  bool makeRoom(const QString& peer) {
    if (perPeer_.value(peer) >= limits_.maxConnectionsPerPeer) {
      const auto own = victim(peer, true);
      if (!own) return false;
      drop(*own);
    }
    if (static_cast<int>(open_.size()) >= limits_.maxConnections) {
      const auto other = victim(peer, false);
      if (!other) return false;
      drop(*other);
    }
    return true;
  }

  // Up to kAcceptBatch waiting connections; the notifier tells again while more wait. A peer
  // over its allowance for connections without a request is closed before a socket object is
  // made for it.
  void acceptSome() {
    const int listening = static_cast<int>(server_.socketDescriptor());
    for (int i = 0; i < kAcceptBatch; ++i) {
      sockaddr_storage from{};
      socklen_t length = sizeof from;
      const int descriptor = ::accept4(listening, reinterpret_cast<sockaddr*>(&from), &length,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (descriptor < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          pauseAccepting();
        }
        return;
      }
      pausedTold_ = false;
      const QString peer = QHostAddress(reinterpret_cast<const sockaddr*>(&from)).toString();
      if (!idle_.left(peer)) {
        ::close(descriptor);
        continue;
      }
      auto* socket = new QTcpSocket(this);
      if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(descriptor);
        continue;
      }
      openConnection(socket, peer);
    }
  }

  // No descriptor (or memory) for one more connection: accepting waits a moment rather than
  // being told of the same waiting connection again and again.
  void pauseAccepting() {
    if (!accepting_ || resume_.isActive()) return;
    accepting_->setEnabled(false);
    resume_.start();
    if (pausedTold_) return;  // once until a connection is accepted again
    pausedTold_ = true;
    logError("scan server: no descriptor left for a connection, accepting paused");
  }

  void openConnection(QTcpSocket* socket, const QString& peer) {
    if (!makeRoom(peer)) {
      idle_.take(peer);
      socket->abort();
      socket->deleteLater();
      return;
    }
    const std::uint64_t id = nextId_++;
    Connection& c = open_[id];
    c.socket = socket;
    c.peer = peer;
    c.openedAt = Steady::now();
    ++perPeer_[peer];
    connect(socket, &QAbstractSocket::disconnected, this, [this, id] { drop(id); });
    QTimer::singleShot(limits_.requestTimeout, socket, [this, id] { dropUnanswered(id); });
    if (!requests_.take(peer)) {
      send(c, 429, {});
      return;
    }
    connect(socket, &QIODevice::readyRead, this, [this, id] { read(id); });
  }

  // A connection whose request has not arrived in time; one answered, or handed to the
  // handler, waits for its answer.
  void dropUnanswered(std::uint64_t id) {
    const auto it = open_.find(id);
    if (it != open_.end() && !it->second.answered) drop(id);
  }

  void read(std::uint64_t id) {
    const auto it = open_.find(id);
    if (it == open_.end()) return;
    Connection& c = it->second;
    if (c.answered) {
      c.socket->readAll();
      return;
    }
    const qint64 room = limits_.maxHeaderBytes - c.head.size();
    c.head.append(c.socket->read(std::max<qint64>(room, 0) + 1));
    const qsizetype end = c.head.indexOf("\r\n\r\n");
    if (end < 0 ? c.head.size() > limits_.maxHeaderBytes : end + 4 > limits_.maxHeaderBytes) {
      drop(id);
      return;
    }
    if (end < 0) return;
    Verdict verdict =
        judge(std::string_view(c.head.constData(), static_cast<std::size_t>(end)), limits_);
    if (verdict.close) {
      drop(id);
      return;
    }
    if (verdict.status != 200) {
      send(c, verdict.status, {});
      return;
    }
    c.answered = true;
    dispatch_(id, ScanHttpRequest{.peer = c.socket->peerAddress(),
                                  .query = std::move(verdict.query)});
  }

  ScanServerLimits limits_;
  Dispatch dispatch_;
  QTcpServer server_{this};
  std::unique_ptr<QSocketNotifier> accepting_;
  QTimer resume_{this};
  bool pausedTold_ = false;
  std::map<std::uint64_t, Connection> open_;
  QHash<QString, int> perPeer_;
  Allowance idle_{limits_.idleBurst, limits_.idlePerSecond};
  Allowance requests_{limits_.burst, limits_.perSecond};
  std::uint64_t nextId_ = 1;
};

}  // namespace

struct ScanHttpServer::Impl {
  Handler handler;
  QThread thread;
  // Lives on `thread`, which deletes it when it ends.
  Listener* listener = nullptr;
  QHostAddress address;
  quint16 port = 0;

  // Runs `fn` on the listener's thread and waits for it.
  template <class F>
  void onListener(F fn) {
    QMetaObject::invokeMethod(listener, std::move(fn), Qt::BlockingQueuedConnection);
  }
};

ScanHttpServer::ScanHttpServer(Handler handler, ScanServerLimits limits, QObject* parent)
    : QObject(parent), d_(std::make_unique<Impl>()) {
  d_->handler = std::move(handler);
  d_->listener = new Listener(limits, [this](std::uint64_t id, ScanHttpRequest request) {
    QMetaObject::invokeMethod(
        this, [this, id, request = std::move(request)] { serve(id, request); },
        Qt::QueuedConnection);
  });
  d_->listener->moveToThread(&d_->thread);
  connect(&d_->thread, &QThread::finished, d_->listener, &QObject::deleteLater);
  d_->thread.setObjectName(QStringLiteral("scan link"));
  connect(&d_->thread, &QThread::started, [] { useCrashStack(); });
  d_->thread.start();
}

ScanHttpServer::~ScanHttpServer() {
  close();
  d_->thread.quit();
  d_->thread.wait();
}

void ScanHttpServer::serve(std::uint64_t id, const ScanHttpRequest& request) {
  const QPointer<ScanHttpServer> alive(this);
  ScanHttpReply reply;
  try {
    reply = d_->handler(request);
  } catch (const std::exception& e) {
    logError("scan server: " + errorText(e));
    reply = ScanHttpReply{.status = 500};
  }
  if (!alive) return;  // the handler stopped the server
  Listener* listener = d_->listener;
  QMetaObject::invokeMethod(
      listener, [listener, id, reply] { listener->answer(id, reply.status, reply.body); },
      Qt::QueuedConnection);
}

void ScanHttpServer::listen(const QHostAddress& address, quint16 port) {
  if (!isLinkAddress(address)) {
    throw std::runtime_error("the scan server listens on a private or link-local address only, not " +
                             address.toString().toStdString());
  }
  QString error;
  d_->onListener([&] {
    error = d_->listener->listen(address, port);
    d_->address = d_->listener->address();
    d_->port = d_->listener->port();
  });
  if (!error.isNull()) {
    d_->address.clear();
    d_->port = 0;
    throw std::runtime_error("cannot listen on " + address.toString().toStdString() + ":" +
                             std::to_string(port) + ": " + error.toStdString());
  }
}

void ScanHttpServer::close() {
  d_->onListener([this] { d_->listener->close(); });
  d_->address.clear();
  d_->port = 0;
}

bool ScanHttpServer::isListening() const { return d_->port != 0; }
QHostAddress ScanHttpServer::address() const { return d_->address; }
quint16 ScanHttpServer::port() const { return d_->port; }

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
