#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <iostream>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "core/clock.h"
#include "platform/scan_link/scan_http_server.h"
#include "support/fresh_process.h"
#include "support/raw_exchange.h"
#include "support/run_task.h"

namespace zelvora::test {
namespace {

constexpr const char* kHost = "127.0.0.2";

class ScanHttpServerTest : public ::testing::Test {
 protected:
  void start(ScanServerLimits limits = {}) {
    server = std::make_unique<ScanHttpServer>(
        [this](const ScanHttpRequest& request) {
          requests.push_back(request.query);
          std::this_thread::sleep_for(handlerTakes);  // the interface thread kept busy
          if (throwing) throw std::runtime_error("broken");
          return ScanHttpReply{.status = 200, .body = "12500.0"};
        },
        limits);
    server->listen(QHostAddress(QString::fromLatin1(kHost)), 0);
  }
  // `from`: the loopback address the connection comes from, when given.
  RawExchange send(const QByteArray& bytes, const char* from = nullptr) {
    return rawExchange(QString::fromLatin1(kHost), server->port(), bytes,
                       std::chrono::seconds(10), from ? QString::fromLatin1(from) : QString());
  }

  std::unique_ptr<ScanHttpServer> server;
  std::vector<scan_link::Query> requests;
  bool throwing = false;
  std::chrono::milliseconds handlerTakes{0};
};

TEST_F(ScanHttpServerTest, AnswersExactBytesAndClosesEveryConnection) {
  EXPECT_EQ(ScanHttpServer::replyBytes(200, "0.0"),
            QByteArray("HTTP/1.1 200 OK\r\n"
                       "content-type: text/plain; charset=utf-8\r\n"
                       "content-length: 3\r\n"
                       "connection: close\r\n"
                       "\r\n"
                       "0.0"));
  start();
  const RawExchange got = send(getRequest("/?apiObjectId=abc&codeBar=12"));
  EXPECT_TRUE(got.closed);
  EXPECT_EQ(got.received, ScanHttpServer::replyBytes(200, "12500.0"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (scan_link::Query{{"apiObjectId", "abc"}, {"codeBar", "12"}}));
}

TEST_F(ScanHttpServerTest, DecodesTheQuery) {
  start();
  send(getRequest("/?codeBar=a%20b+c&k%C3%A9=%C3%A9t%C3%A9&empty=&flag&codeBar=last&&"));
  ASSERT_EQ(requests.size(), 1u);
  const scan_link::Query& q = requests[0];
  EXPECT_EQ(q, (scan_link::Query{{"codeBar", "a b c"},
                                 {"k\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                                 {"empty", ""},
                                 {"flag", ""},
                                 {"codeBar", "last"}}));
  EXPECT_EQ(*scan_link::queryValue(q, "codeBar"), "last");
  EXPECT_EQ(scan_link::queryValue(q, "missing"), nullptr);
}

// Only a bounded GET of "/" with a query reaches the handler.
TEST_F(ScanHttpServerTest, RefusesEverythingElse) {
  ScanServerLimits limits;
  limits.maxHeaderBytes = 512;
  limits.maxQueryBytes = 64;
  start(limits);
  const QByteArray closed;  // no answer at all
  struct Case {
    const char* what;
    QByteArray request;
    QByteArray expected;
  };
  const QByteArray longQuery = "/?codeBar=" + QByteArray(60, '7');
  const Case cases[] = {
      {"another method", "POST /?codeBar=1 HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
       ScanHttpServer::replyBytes(405, "")},
      {"HEAD", "HEAD /?codeBar=1 HTTP/1.1\r\n\r\n", ScanHttpServer::replyBytes(405, "")},
      {"another path", getRequest("/api?codeBar=1"), ScanHttpServer::replyBytes(404, "")},
      {"no query", getRequest("/"), ScanHttpServer::replyBytes(400, "")},
      {"empty query", getRequest("/?"), ScanHttpServer::replyBytes(400, "")},
      {"absolute target", getRequest("http://127.0.0.2/?codeBar=1"),
       ScanHttpServer::replyBytes(400, "")},
      {"broken escape", getRequest("/?codeBar=%zz"), ScanHttpServer::replyBytes(400, "")},
      {"cut escape", getRequest("/?codeBar=%4"), ScanHttpServer::replyBytes(400, "")},
      {"a body", "GET /?codeBar=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
       ScanHttpServer::replyBytes(400, "")},
      {"chunked body", "GET /?codeBar=1 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n",
       ScanHttpServer::replyBytes(400, "")},
      {"header without colon", "GET /?codeBar=1 HTTP/1.1\r\nbroken\r\n\r\n",
       ScanHttpServer::replyBytes(400, "")},
      {"not HTTP", "GET /?codeBar=1 SPDY/3\r\n\r\n", ScanHttpServer::replyBytes(400, "")},
      {"garbage", "\x16\x03\x01\x02\r\n\r\n", ScanHttpServer::replyBytes(400, "")},
      {"query too long", getRequest(longQuery), closed},
      {"head too long", "GET /?codeBar=1 HTTP/1.1\r\nX: " + QByteArray(600, 'a') + "\r\n\r\n",
       closed},
      {"endless head", "GET /?codeBar=1 HTTP/1.1\r\nX: " + QByteArray(4000, 'a'), closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RawExchange got = send(c.request);
    EXPECT_TRUE(got.connected);
    EXPECT_TRUE(got.closed);
    EXPECT_EQ(got.received, c.expected);
  }
  EXPECT_TRUE(requests.empty());
  // Just within the bounds still goes through.
  send(getRequest("/?codeBar=" + QByteArray(54, '7')));
  EXPECT_EQ(requests.size(), 1u);
}

// A request that does not arrive in time is closed unanswered; one that did is
// answered, however long the handler takes.
TEST_F(ScanHttpServerTest, SlowRequestsAreClosed) {
  ScanServerLimits limits;
  limits.requestTimeout = std::chrono::milliseconds(200);
  start(limits);
  for (const QByteArray& partial :
       {QByteArray(), QByteArray("GET /?codeBar=1 HTTP/1.1\r\n"), QByteArray("G")}) {
    SCOPED_TRACE(partial.toStdString());
    const RawExchange got = send(partial);
    EXPECT_TRUE(got.connected);
    EXPECT_TRUE(got.closed);
    EXPECT_TRUE(got.received.isEmpty());
  }
  EXPECT_TRUE(requests.empty());
  handlerTakes = std::chrono::milliseconds(600);
  EXPECT_EQ(send(getRequest("/?codeBar=1")).received, ScanHttpServer::replyBytes(200, "12500.0"));
  EXPECT_EQ(requests.size(), 1u);
}

// A peer gets `burst` requests at once and `perSecond` more each second; the
// others are answered 429 without reaching the handler.
TEST_F(ScanHttpServerTest, FloodIsBoundedByTheRequestRate) {
  ScopedClock clock(DateTime::utc(2024, 3, 1, 12));
  ScanServerLimits limits;
  limits.burst = 5;
  limits.perSecond = 2.0;
  start(limits);
  int ok = 0, refused = 0;
  for (int i = 0; i < 40; ++i) {
    const RawExchange got = send(getRequest("/?codeBar=" + QByteArray::number(i)));
    ASSERT_TRUE(got.closed);
    if (got.received == ScanHttpServer::replyBytes(200, "12500.0")) ++ok;
    if (got.received == ScanHttpServer::replyBytes(429, "")) ++refused;
  }
  EXPECT_EQ(ok, 5);
  EXPECT_EQ(refused, 35);
  EXPECT_EQ(requests.size(), 5u);
}

// Connections that end without a request spend their peer's allowance for
// them; once it is spent, the peer's next connection is closed at once, a
// request or not, until the allowance grows again. Requests spend nothing of
// it, and other peers are served.
TEST_F(ScanHttpServerTest, ConnectionsWithoutARequestAreBoundedByTheirRate) {
  DateTime now = DateTime::utc(2024, 3, 1, 12);
  ScopedClock clock([&] { return now; });
  ScanServerLimits limits;
  limits.idleBurst = 3;
  limits.idlePerSecond = 1.0;
  start(limits);
  const QByteArray ok = ScanHttpServer::replyBytes(200, "12500.0");
  const auto ask = [&](const char* from) { return send(getRequest("/?codeBar=1"), from).received; };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ask("127.0.0.7"), ok);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(send("GET /?" + QByteArray(5000, 'x'), "127.0.0.7").received.isEmpty());
  }
  EXPECT_TRUE(ask("127.0.0.7").isEmpty());
  EXPECT_EQ(ask("127.0.0.9"), ok);
  now = now.addMicroseconds(1'000'000);
  EXPECT_EQ(ask("127.0.0.7"), ok);
  EXPECT_EQ(requests.size(), 7u);
}

TEST_F(ScanHttpServerTest, RateRefillsWithTime) {
  DateTime now = DateTime::utc(2024, 3, 1, 12);
  ScopedClock clock([&] { return now; });
  ScanServerLimits limits;
  limits.burst = 2;
  limits.perSecond = 1.0;
  start(limits);
  const auto status = [&] {
    return send(getRequest("/?codeBar=1")).received.left(12);
  };
  EXPECT_EQ(status(), "HTTP/1.1 200");
  EXPECT_EQ(status(), "HTTP/1.1 200");
  EXPECT_EQ(status(), "HTTP/1.1 429");
  now = now.addMicroseconds(1'000'000);
  EXPECT_EQ(status(), "HTTP/1.1 200");
  EXPECT_EQ(status(), "HTTP/1.1 429");
  now = now.addMicroseconds(60'000'000);
  EXPECT_EQ(status(), "HTTP/1.1 200");
  EXPECT_EQ(status(), "HTTP/1.1 200");  // never more than the burst
  EXPECT_EQ(status(), "HTTP/1.1 429");
}

// Idle connections, from one host or many, never shut a genuine request out:
// each peer holds a few at most, and a newcomer to a full server closes the
// oldest idle connection of the address holding the most, never one just
// opened nor an address's last one for another's.
TEST_F(ScanHttpServerTest, IdleConnectionsNeverShutAGenuineRequestOut) {
  EXPECT_LE(ScanServerLimits{}.requestTimeout, std::chrono::milliseconds(2000));
  ScanServerLimits limits;
  limits.maxConnections = 6;
  limits.maxConnectionsPerPeer = 2;
  limits.evictableAfter = std::chrono::seconds(1);
  start(limits);
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  const auto openIdle = [&](const char* from) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(QString::fromLatin1(from)));
    socket->connectToHost(QString::fromLatin1(kHost), server->port());
    ASSERT_TRUE(socket->waitForConnected(5000));
    idle.push_back(std::move(socket));
    spinEventLoop(std::chrono::milliseconds(5));  // the server takes it
  };
  const auto stillOpen = [&](std::string_view from) {
    spinEventLoop(std::chrono::milliseconds(50));
    return std::count_if(idle.begin(), idle.end(), [&](const auto& s) {
      return s->state() == QAbstractSocket::ConnectedState &&
             s->localAddress().toString().toStdString() == from;
    });
  };
  const auto genuine = [&](int i) {
    return rawExchange(QString::fromLatin1(kHost), server->port(),
                       getRequest("/?codeBar=" + QByteArray::number(i)),
                       std::chrono::seconds(10), QStringLiteral("127.0.0.8"))
        .received;
  };
  const QByteArray ok = ScanHttpServer::replyBytes(200, "12500.0");

  // One host opening many: it keeps two, the genuine requests pass.
  for (int i = 0; i < 12; ++i) openIdle("127.0.0.7");
  EXPECT_EQ(stillOpen("127.0.0.7"), 2);
  EXPECT_EQ(genuine(1), ok);

  // Every place taken by connections just opened: a newcomer closes none.
  for (const char* from : {"127.0.0.10", "127.0.0.11"}) {
    openIdle(from);
    openIdle(from);
  }
  openIdle("127.0.0.12");
  EXPECT_EQ(stillOpen("127.0.0.12"), 0);
  for (const char* from : {"127.0.0.7", "127.0.0.10", "127.0.0.11"}) EXPECT_EQ(stillOpen(from), 2);

  // Once they are older, the oldest of an address holding two makes way, and
  // only for an address holding fewer.
  spinEventLoop(std::chrono::milliseconds(1100));
  openIdle("127.0.0.12");
  openIdle("127.0.0.12");
  EXPECT_EQ(stillOpen("127.0.0.12"), 1);
  EXPECT_EQ(stillOpen("127.0.0.7"), 1);
  for (int i = 2; i < 6; ++i) EXPECT_EQ(genuine(i), ok);
  EXPECT_EQ(requests.size(), 5u);
}

// Holders on `addresses` loopback addresses (127.0.0.10 on), each keeping
// `perAddress` connections open without a word and opening a new one as soon
// as one is closed, on a thread of their own until they are destroyed.
class Holders {
 public:
  Holders(quint16 port, int addresses, int perAddress) : port_(port) {
    for (int a = 0; a < addresses; ++a) {
      for (int k = 0; k < perAddress; ++k) slots_.push_back({10 + a, -1});
    }
    thread_ = std::thread([this] { run(); });
  }
  ~Holders() {
    stop_ = true;
    thread_.join();
    for (Slot& s : slots_) {
      if (s.fd >= 0) ::close(s.fd);
    }
  }
  Holders(const Holders&) = delete;
  Holders& operator=(const Holders&) = delete;

  // Connections opened so far.
  long opened() const { return opened_; }

 private:
  struct Slot {
    int host;
    int fd;
  };

  void open(Slot& s) {
    s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.fd < 0) return;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl((127u << 24) | unsigned(s.host));
    ::bind(s.fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    ::inet_pton(AF_INET, kHost, &to.sin_addr);
    ::connect(s.fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ++opened_;
  }

  void run() {
    std::vector<pollfd> polled(slots_.size());
    while (!stop_) {
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].fd < 0) open(slots_[i]);
        polled[i] = {slots_[i].fd, POLLIN, 0};
      }
      if (::poll(polled.data(), polled.size(), 20) <= 0) continue;
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (polled[i].revents == 0) continue;
        char bytes[512];
        if (::recv(slots_[i].fd, bytes, sizeof bytes, 0) > 0) continue;
        ::close(slots_[i].fd);  // closed (or answered and closed): straight back
        slots_[i].fd = -1;
      }
    }
  }

  quint16 port_;
  std::vector<Slot> slots_;
  std::atomic<bool> stop_{false};
  std::atomic<long> opened_{0};
  std::thread thread_;
};

// Holders from many addresses that come back as soon as they are closed never
// shut the phone out: every one of its requests is answered.
TEST_F(ScanHttpServerTest, HoldersFromManyAddressesNeverShutThePhoneOut) {
  start();
  const QByteArray ok = ScanHttpServer::replyBytes(200, "12500.0");
  for (const auto& [addresses, perAddress] : {std::pair{20, 1}, std::pair{100, 4}}) {
    SCOPED_TRACE(std::to_string(addresses) + "x" + std::to_string(perAddress));
    Holders holders(server->port(), addresses, perAddress);
    spinEventLoop(std::chrono::milliseconds(300));  // the holders settle in
    constexpr int kScans = 20;
    int answered = 0;
    for (int i = 0; i < kScans; ++i) {
      spinEventLoop(std::chrono::milliseconds(150));  // one scan after another
      if (send(getRequest("/?codeBar=" + QByteArray::number(i)), "127.0.0.8").received == ok) {
        ++answered;
      }
    }
    std::cout << addresses << "x" << perAddress << ": the phone was answered " << answered << "/"
              << kScans << ", " << holders.opened() << " connections opened by the holders\n";
    EXPECT_EQ(answered, kScans);
  }
}

TEST_F(ScanHttpServerTest, HandlerFailureIsAnInternalError) {
  start();
  throwing = true;
  EXPECT_EQ(send(getRequest("/?codeBar=1")).received, ScanHttpServer::replyBytes(500, ""));
}

// The descriptor of the stat file of the thread named `name`, -1 when there is none.
int threadStat(const char* name) {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(tid + "/comm"));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
    return ::open(tasks.filePath(tid + "/stat").toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
  }
  return -1;
}

// The processor time the thread has used, in clock ticks (read without opening anything).
long threadTicks(int stat) {
  char text[1024] = {};
  if (::pread(stat, text, sizeof text - 1, 0) <= 0) return -1;
  // After the name's ")": the state is the 3rd field, user and system time the 14th and 15th.
  const QList<QByteArray> fields = QByteArray(text).mid(QByteArray(text).lastIndexOf(')') + 2).split(' ');
  return fields.value(11).toLong() + fields.value(12).toLong();
}

// With every descriptor taken, the connections waiting to be accepted cannot be: the listener
// waits instead of turning at full speed, and once the holders close it serves the phone again.
TEST_F(ScanHttpServerTest, WithoutDescriptorsTheListenerWaitsThenServesAgain) {
  inFreshProcess([&] {
    start();
    const int stat = threadStat("scan link");
    ASSERT_GE(stat, 0);
    // The holders' sockets are made first; connected once no descriptor is left.
    std::vector<int> holders;
    for (int i = 0; i < 8; ++i) {
      const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ASSERT_GE(s, 0);
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, "127.0.0.7", &from.sin_addr);
      ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
      holders.push_back(s);
    }
    // The lowest free descriptor becomes the limit: the process can open nothing more.
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->port());
    ::inet_pton(AF_INET, kHost, &to.sin_addr);
    for (const int s : holders) {
      ASSERT_EQ(::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the listener meets the limit
    const long before = threadTicks(stat);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long spent = threadTicks(stat) - before;
    EXPECT_LT(spent, ::sysconf(_SC_CLK_TCK) / 5) << "ticks of the listener in one second";

    // The holders close: their descriptors are free again, the limit stays.
    for (const int s : holders) ::close(s);
    spinEventLoop(std::chrono::seconds(1));
    EXPECT_EQ(send(getRequest("/?codeBar=1"), "127.0.0.9").received,
              ScanHttpServer::replyBytes(200, "12500.0"));
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ::close(stat);
  });
}

// Only private, link-local and loopback addresses are ever bound.
TEST(ScanHttpServerBindTest, ListensOnLinkAddressesOnly) {
  for (const char* address : {"0.0.0.0", "8.8.8.8", "::", "::1", "172.32.0.1", "100.64.0.1"}) {
    SCOPED_TRACE(address);
    ScanHttpServer server([](const ScanHttpRequest&) { return ScanHttpReply{}; });
    EXPECT_THROW(server.listen(QHostAddress(QString::fromLatin1(address)), 0), std::runtime_error);
    EXPECT_FALSE(server.isListening());
  }
  ScanHttpServer first([](const ScanHttpRequest&) { return ScanHttpReply{}; });
  first.listen(QHostAddress(QStringLiteral("127.0.0.3")), 0);
  EXPECT_EQ(first.address(), QHostAddress(QStringLiteral("127.0.0.3")));
  // The port in use cannot be bound twice.
  ScanHttpServer second([](const ScanHttpRequest&) { return ScanHttpReply{}; });
  EXPECT_THROW(second.listen(QHostAddress(QStringLiteral("127.0.0.3")), first.port()),
               std::runtime_error);
  first.close();
  EXPECT_FALSE(first.isListening());
  EXPECT_FALSE(rawExchange(QStringLiteral("127.0.0.3"), first.port(), "").connected);
}

}  // namespace
}  // namespace zelvora::test
