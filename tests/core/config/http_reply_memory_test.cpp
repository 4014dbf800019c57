// Memory while a reply comes in: the peak stays within about twice the reply
// cap, for a chunked reply far over the cap and for a large error body going
// through the main client's interceptor. The reply comes from a loopback
// server that writes it as the client reads, so that it holds little itself.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <fstream>
#include <memory>
#include <string>

#include "core/config/http_client.h"
#include "core/config/main_http_interceptor.h"
#include "support/recording_overlay.h"
#include "support/recording_toaster.h"
#include "support/run_task.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZELVORA_MEMORY_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVORA_MEMORY_TEST_UNDER_ASAN 1
#endif
#endif

namespace zelvora {
namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

// A field of /proc/self/status, in bytes.
std::int64_t statusBytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1)) * 1024;
  }
  return -1;
}

// Starts the peak resident size again from the present one.
bool resetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  return static_cast<bool>(out.flush());
}

// Answers every request with `total` bytes, chunked or with a length, written
// a quarter of a MiB at a time as the socket drains.
class StreamingServer {
 public:
  StreamingServer(int status, std::int64_t total, bool chunked)
      : status_(status), total_(total), chunked_(chunked) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
  }
  bool listen() { return server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/"; }

 private:
  void serve(QTcpSocket* socket) {
    auto sent = std::make_shared<std::int64_t>(0);
    auto started = std::make_shared<bool>(false);
    const auto more = [this, socket, sent] {
      const QByteArray piece(static_cast<qsizetype>(kMiB / 4), 'x');
      while (socket->bytesToWrite() < kMiB && *sent < total_) {
        const qsizetype n = static_cast<qsizetype>(std::min<std::int64_t>(piece.size(), total_ - *sent));
        if (chunked_) {
          socket->write(QByteArray::number(n, 16) + "\r\n" + piece.left(n) + "\r\n");
        } else {
          socket->write(piece.left(n));
        }
        *sent += n;
        if (*sent == total_ && chunked_) socket->write("0\r\n\r\n");
      }
    };
    QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, started, more] {
      socket->readAll();
      if (*started) return;
      *started = true;
      QByteArray head = "HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/plain\r\n";
      head += chunked_ ? QByteArray("Transfer-Encoding: chunked\r\n")
                       : "Content-Length: " + QByteArray::number(total_) + "\r\n";
      socket->write(head + "Connection: close\r\n\r\n");
      more();
    });
    QObject::connect(socket, &QIODevice::bytesWritten, socket, [more](qint64) { more(); });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
  }

  QTcpServer server_;
  int status_;
  std::int64_t total_;
  bool chunked_;
};

TEST(HttpReplyMemoryTest, PeakStaysWithinTwiceTheReplyCap) {
#ifdef ZELVORA_MEMORY_TEST_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer keeps freed memory";
#endif
  constexpr std::int64_t kCap = 32 * kMiB;
  struct Case {
    const char* what;
    int status;
    std::int64_t size;
    bool chunked;
    HttpErrorKind kind;
  };
  const Case cases[] = {
      {"a chunked reply far over the cap", 200, 200 * kMiB, true, HttpErrorKind::kReplyTooLarge},
      {"an error body just under the cap", 500, kCap - kMiB, false, HttpErrorKind::kStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamingServer server(c.status, c.size, c.chunked);
    ASSERT_TRUE(server.listen());
    HttpOptions options;
    options.maxReplyBytes = kCap;
    HttpClient client(options);
    client.addInterceptor(std::make_shared<MainHttpInterceptor>(
        std::make_shared<test::RecordingOverlay>(), std::make_shared<test::RecordingToaster>()));
    ASSERT_TRUE(resetPeak());
    const std::int64_t before = statusBytes("VmRSS");
    try {
      test::runTask(client.get(server.url()));
      ADD_FAILURE() << "the request completed";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      if (error.reply()) {
        EXPECT_EQ(static_cast<std::int64_t>(error.reply()->text.size()), c.size);
      }
    }
    const std::int64_t grown = statusBytes("VmHWM") - before;
    // Qt's buffers and the event queue add a little, more under load.
    EXPECT_LE(grown, 2 * kCap + 16 * kMiB) << grown / kMiB << " MiB";
  }
}

}  // namespace
}  // namespace zelvora
