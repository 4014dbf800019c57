#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/scan_link/desktop_finder.h"
#include "platform/scan_link/link_address.h"
#include "platform/scan_link/manual_subnet_sweep.h"
#include "platform/scan_link/scan_http_server.h"
#include "platform/scan_link/tcp_subnet_sweep.h"
#include "support/raw_exchange.h"
#include "support/run_task.h"

namespace zelvora::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kReference = "Acc0untC0de0f40Characters000000000000000";

QString host(int n) { return QStringLiteral("127.0.0.") + QString::number(n); }

// A host that accepts connections and never answers.
class SilentHost {
 public:
  bool listen(const QString& address, quint16 port) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (server_.nextPendingConnection()) ++accepted;
    });
    return server_.listen(QHostAddress(address), port);
  }
  int accepted = 0;

 private:
  QTcpServer server_;
};

// Stand-ins for the machines of a subnet, all on one port of 127.0.0.x.
class SubnetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = freePort(host(5));
    ASSERT_NE(port, 0);
  }

  enum class Kind { genuine, impostor, otherAccount, otherRefusal };

  // A scan server at 127.0.0.n answering as `kind`; counts its requests.
  void machine(int n, Kind kind) {
    auto count = std::make_shared<int>(0);
    counts[n] = count;
    auto server = std::make_unique<ScanHttpServer>([kind, count](const ScanHttpRequest& r) {
      ++*count;
      const std::string* ref = scan_link::queryValue(r.query, "apiObjectId");
      const bool ours = ref && *ref == kReference;
      switch (kind) {
        case Kind::genuine:
          if (ours) return ScanHttpReply{.status = 200, .body = "0.0"};
          break;
        case Kind::impostor:
          return ScanHttpReply{.status = 200, .body = "0.0"};
        case Kind::otherAccount:
          break;
        case Kind::otherRefusal:
          return ScanHttpReply{.status = 401, .body = "Unauthorized"};
      }
      return ScanHttpReply{.status = 401, .body = std::string(scan_link::kRefusalText)};
    });
    ASSERT_NO_THROW(server->listen(QHostAddress(host(n)), port));
    servers.push_back(std::move(server));
  }
  void silent(int n) {
    auto s = std::make_unique<SilentHost>();
    ASSERT_TRUE(s->listen(host(n), port));
    silents.push_back(std::move(s));
  }
  int requestsTo(int n) const { return counts.count(n) ? *counts.at(n) : 0; }

  std::unique_ptr<DesktopFinder> finder(std::unique_ptr<SubnetSweep> sweep) {
    return std::make_unique<DesktopFinder>(kReference, port, 300ms, std::move(sweep));
  }

  // Runs the event loop until `done` holds (or the guard ends the wait).
  template <typename F>
  static void waitFor(F done) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < limit) spinEventLoop(5ms);
  }

  quint16 port = 0;
  std::vector<std::unique_ptr<ScanHttpServer>> servers;
  std::vector<std::unique_ptr<SilentHost>> silents;
  std::map<int, std::shared_ptr<int>> counts;
};

TEST_F(SubnetTest, OnlyTheGenuineDesktopPasses) {
  machine(2, Kind::genuine);
  machine(3, Kind::impostor);
  machine(6, Kind::otherAccount);
  machine(7, Kind::otherRefusal);
  silent(4);
  const auto f = finder(std::make_unique<ManualSubnetSweep>());
  struct Case {
    int n;
    bool desktop;
  };
  for (const Case c : {Case{2, true}, Case{3, false}, Case{4, false}, Case{6, false},
                       Case{7, false}, Case{9, false}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(runTask(f->isDesktop(host(c.n))), c.desktop);
  }
  // The impostor was asked once (with a stranger's reference) and no more.
  EXPECT_EQ(requestsTo(3), 1);
  EXPECT_EQ(requestsTo(2), 2);
}

// The first host that passes wins; the sweep stops there and nothing later is
// probed.
TEST_F(SubnetTest, SearchStopsAtTheFirstDesktop) {
  machine(3, Kind::impostor);
  machine(5, Kind::genuine);
  machine(8, Kind::genuine);
  silent(4);
  auto owned = std::make_unique<ManualSubnetSweep>();
  ManualSubnetSweep& sweep = *owned;
  const auto f = finder(std::move(owned));
  std::vector<QString> found;
  int finished = 0;
  f->search(subnetHosts(QStringLiteral("127.0.0")),
            [&](const QString& h) { found.push_back(h); }, [&] { ++finished; });
  EXPECT_EQ(sweep.port(), port);
  EXPECT_EQ(sweep.hosts().size(), 254u);
  EXPECT_TRUE(sweep.report(host(3)));
  EXPECT_TRUE(sweep.report(host(4)));
  EXPECT_TRUE(sweep.report(host(5)));
  waitFor([&] { return finished > 0; });
  EXPECT_EQ(found, std::vector<QString>{host(5)});
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(sweep.stops(), 1);
  EXPECT_FALSE(sweep.report(host(8)));
  EXPECT_FALSE(f->searching());
  // The silent host's probe runs out later and changes nothing.
  waitFor([&] { return silents[0]->accepted > 0; });
  spinEventLoop(700ms);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(requestsTo(8), 0);
}

// No desktop: the search ends once the sweep is over and every probe has
// ended, the silent host's by its time-out.
TEST_F(SubnetTest, SearchWithoutDesktopEndsAfterTheLastProbe) {
  machine(3, Kind::impostor);
  silent(4);
  auto owned = std::make_unique<ManualSubnetSweep>();
  ManualSubnetSweep& sweep = *owned;
  const auto f = finder(std::move(owned));
  int found = 0, finished = 0;
  f->search(subnetHosts(QStringLiteral("127.0.0")), [&](const QString&) { ++found; },
            [&] { ++finished; });
  sweep.report(host(4));
  sweep.report(host(3));
  sweep.finish();
  EXPECT_EQ(finished, 0);  // the probes still run
  waitFor([&] { return finished > 0; });
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(found, 0);
  // An empty sweep ends at once.
  f->search({}, [&](const QString&) { ++found; }, [&] { ++finished; });
  sweep.finish();
  EXPECT_EQ(finished, 2);
}

TEST_F(SubnetTest, StoppedSearchReportsNothing) {
  machine(5, Kind::genuine);
  auto owned = std::make_unique<ManualSubnetSweep>();
  ManualSubnetSweep& sweep = *owned;
  auto f = finder(std::move(owned));
  int calls = 0;
  f->search(subnetHosts(QStringLiteral("127.0.0")), [&](const QString&) { ++calls; },
            [&] { ++calls; });
  sweep.report(host(5));
  f->stop();
  EXPECT_FALSE(sweep.running());
  spinEventLoop(200ms);
  EXPECT_EQ(calls, 0);
  // Dropping the finder while a probe runs is safe too.
  f->search(subnetHosts(QStringLiteral("127.0.0")), [&](const QString&) { ++calls; },
            [&] { ++calls; });
  sweep.report(host(5));
  f.reset();
  spinEventLoop(200ms);
  EXPECT_EQ(calls, 0);
}

// The TCP sweep over 127.0.0.1-254 finds the hosts that listen on the port.
TEST_F(SubnetTest, TcpSweepFindsTheListeningHosts) {
  machine(3, Kind::impostor);
  machine(5, Kind::genuine);
  silent(4);
  silent(200);
  TcpSubnetSweep sweep(1000ms, 8);
  std::set<QString> found;
  int finished = 0;
  sweep.start(subnetHosts(QStringLiteral("127.0.0")), port,
              [&](const QString& h) { found.insert(h); }, [&] { ++finished; });
  EXPECT_TRUE(sweep.running());
  waitFor([&] { return finished > 0; });
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(sweep.running());
  for (int n : {3, 4, 5, 200}) EXPECT_TRUE(found.count(host(n))) << n;
  // A sweep stopped from its report goes no further.
  found.clear();
  finished = 0;
  sweep.start(subnetHosts(QStringLiteral("127.0.0")), port,
              [&](const QString& h) {
                found.insert(h);
                sweep.stop();
              },
              [&] { ++finished; });
  waitFor([&] { return !found.empty(); });
  spinEventLoop(300ms);
  EXPECT_EQ(found, std::set<QString>{host(3)});
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(sweep.running());
}

}  // namespace
}  // namespace zelvora::test
