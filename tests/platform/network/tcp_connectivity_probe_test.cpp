/*
 * Checks that the connectivity probe answers by whether a TCP connection opens within its timeout,
 * and that it takes host and port from the base URL of the HTTP options. The servers run on
 * loopback, and runTask drives a probe to its result.
 */
#include "platform/network/tcp_connectivity_probe.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include "support/run_task.h"
#include "support/stalling_server.h"

namespace zelvora {
namespace {

using namespace std::chrono_literals;
using test::runTask;

TEST(TcpConnectivityProbeTest, AnswersByWhetherTheBackendPortOpens) {
  QTcpServer listening;
  ASSERT_TRUE(listening.listen(QHostAddress(QHostAddress::LocalHost), 0));
  EXPECT_TRUE(runTask(TcpConnectivityProbe("127.0.0.1", listening.serverPort(), 2s).isConnected()));

  // Read before close(), after which serverPort() gives 0.
  const quint16 port = listening.serverPort();
  listening.close();
  EXPECT_FALSE(runTask(TcpConnectivityProbe("127.0.0.1", port, 2s).isConnected()));

  // With the backlog full the connection attempt stays open, so the 300 ms timeout has to end it.
  test::StallingServer full(test::StallingServer::Mode::kFullBacklog);
  if (!full.start()) GTEST_SKIP() << "the listen backlog cannot be filled here";
  EXPECT_FALSE(runTask(TcpConnectivityProbe("127.0.0.1", full.port(), 300ms).isConnected()));
}

TEST(TcpConnectivityProbeTest, TakesTheBackendFromTheOptions) {
  struct Case {
    const char* url;
    quint16 port;
  };
  // Without a port in the URL its scheme decides: 80 for http, 443 for https.
  for (const Case& c : {Case{"http://127.0.0.1:8080/base", 8080}, Case{"http://127.0.0.1", 80},
                        Case{"https://127.0.0.1", 443}}) {
    HttpOptions options;
    options.baseUrl = QUrl(c.url);
    const TcpConnectivityProbe probe(options);
    EXPECT_EQ(probe.host(), "127.0.0.1");
    EXPECT_EQ(probe.port(), c.port) << c.url;
  }
}

}  // namespace
}  // namespace zelvora
