#include <gtest/gtest.h>

#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "core/platform.h"
#include "core/detached_task.h"
#include "domain/providers/pending_changes.h"
#include "platform/scan_link/scan_http_server.h"
#include "presentation/main/permanent_controllers.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/short_toast.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/toast_queue.h"
#include "presentation/vente/vente_fixture.h"
#include "support/raw_exchange.h"

namespace zelvora::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kDesktop = "127.0.0.5";
// Compared with the whole reply, so a changed header, order or body fails the test. The
// content-length of 74 is the body's byte count and must follow any change of the text, which is
// plain ASCII.
const QByteArray kRefusal =
    "HTTP/1.1 401 Unauthorized\r\n"
    "content-type: text/plain; charset=utf-8\r\n"
    "content-length: 74\r\n"
    "connection: close\r\n"
    "\r\n"
    "Vous ne pouvez pas scanner les elements d'une structure autre que la votre";

// The 200 reply whose body is the sale's total as text; the length is counted from it, so "0.0"
// gives content-length 3.
QByteArray accepted(const char* total) {
  return QByteArray("HTTP/1.1 200 OK\r\n"
                    "content-type: text/plain; charset=utf-8\r\n"
                    "content-length: ") +
         QByteArray::number(static_cast<int>(std::strlen(total))) +
         "\r\nconnection: close\r\n\r\n" + total;
}

// Environment variables set for a scope, put back after.
class ScopedEnv {
 public:
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second.isNull()) {
        qunsetenv(it->first.c_str());
      } else {
        qputenv(it->first.c_str(), it->second);
      }
    }
  }
  void set(const char* name, const std::string& value) {
    // A null QByteArray records that the name was not set at all, so the destructor unsets it
    // instead of leaving it set to an empty text.
    saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    qputenv(name, QByteArray::fromStdString(value));
  }

 private:
  std::vector<std::pair<std::string, QByteArray>> saved_;
};

// Every text of the toast bar that shows, joined.
std::string toastText() {
  // With no toast up the result is empty, so a search for an expected message fails rather than
  // crashes.
  ToastBar* bar = ToastQueue::instance().current();
  if (!bar) return {};
  std::string out;
  // The bar between labels keeps a match from running across two of them.
  for (const QLabel* label : bar->findChildren<QLabel*>()) out += label->text().toStdString() + "|";
  return out;
}

// The desktop at 127.0.0.5 and the phone on the same /24, in one process:
// the platform kind says which end runs.
class ScanLinkTest : public VenteFixture {
 protected:
  // The port is looked up for each test and shared by every host the test puts up, since they
  // differ by loopback address alone. A zero port ends the set-up, and the test body does not run.
  void SetUp() override {
    VenteFixture::SetUp();
    port = freePort(QString::fromLatin1(kDesktop));
    ASSERT_NE(port, 0);
    env.set("ZELVORA_SCAN_LINK", "on");
    env.set("ZELVORA_SCAN_LINK_ADDRESS", kDesktop);
    env.set("ZELVORA_SCAN_LINK_PORT", std::to_string(port));
    // Keeps the waits on silent hosts short; RelayToastsAndTotals relies on this value being far
    // under its own 5 s limit.
    env.set("ZELVORA_SCAN_LINK_PROBE_TIMEOUT_MS", "400");
    hookOwner = std::make_unique<QObject>();
    Platform::setKind(PlatformKind::desktop);
  }
  // The platform kind, the toasts and the overlay outlive the fixture object and would leak into
  // the next test. The variables come back later, when env is destroyed with the fixture.
  void TearDown() override {
    Platform::setKind(std::nullopt);
    menu->stopServer();
    ToastQueue::instance().clear();
    AppLoadingOverlay::instance()->dismiss();
    VenteFixture::TearDown();
  }

  // A page that records the codes it receives.
  void recordCodes() {
    menu->scanHook.set(hookOwner.get(), [this](const std::string& code) { codes.push_back(code); });
  }
  // The query goes into the request as given, so callers write their own percent escapes and can
  // send malformed ones.
  RawExchange get(const QByteArray& query, const char* host = kDesktop) {
    return rawExchange(QString::fromLatin1(host), port, getRequest("/?" + query));
  }
  static QByteArray account(const std::string& reference) {
    return "apiObjectId=" + QByteArray::fromStdString(reference);
  }
  // The phone's own address, on the desktop's /24.
  void becomePhone() {
    // Does not touch a server that already runs: it stays bound to 127.0.0.5. A server started
    // after this call would read the phone's address instead.
    Platform::setKind(PlatformKind::phone);
    env.set("ZELVORA_SCAN_LINK_ADDRESS", "127.0.0.1");
  }
  // Turns the event loop rather than sleeping, since the servers that must answer live on it.
  // Gives up after 30 s without reporting it, so callers check the condition again afterwards.
  template <typename F>
  static void waitFor(F done) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < limit) spinEventLoop(5ms);
  }

  ScopedEnv env;
  quint16 port = 0;
  std::unique_ptr<QObject> hookOwner;
  std::vector<std::string> codes;
};

TEST_F(ScanLinkTest, DesktopAnswersByteForByte) {
  menu->startServer();
  ASSERT_TRUE(menu->scanServer);
  EXPECT_EQ(menu->scanServer->address(), QHostAddress(QString::fromLatin1(kDesktop)));
  recordCodes();
  struct Case {
    const char* what;
    QByteArray query;
    QByteArray reply;
    std::vector<std::string> codes;
  };
  const QByteArray ours = account(kAccount);
  // The prefix and the longer reference together demand equality over the whole text; the prefix
  // row needs kAccount to be longer than 20 characters. The accepted rows without a delivered code
  // show that only a codeBar other than the pairing word reaches the page, here with %20 decoded
  // to a space.
  const Case cases[] = {
      {"another account with a valid code", account("OtherAccount123") + "&codeBar=ABC", kRefusal,
       {}},
      {"no account", "codeBar=ABC", kRefusal, {}},
      {"a prefix of the account", account(std::string(kAccount).substr(0, 20)) + "&codeBar=ABC",
       kRefusal, {}},
      {"the account and more", ours + "0&codeBar=ABC", kRefusal, {}},
      {"an empty account", "apiObjectId=&codeBar=ABC", kRefusal, {}},
      {"codeBarAdd only", ours + "&codeBarAdd=ABC", accepted("0.0"), {}},
      {"the pairing word", ours + "&codeBar=appairer", accepted("0.0"), {}},
      {"a code", ours + "&codeBar=ABC%20-1", accepted("0.0"), {"ABC -1"}},
      {"the account alone", ours, accepted("0.0"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The hook appends, so the codes of the row before must go first.
    codes.clear();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const RawExchange got = get(c.query);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got.received, c.reply);
    EXPECT_EQ(codes, c.codes);
    // Refused requests are logged as well as accepted ones, and neither stream may carry the
    // account reference.
    EXPECT_NE(out.find("startServer : {"), std::string::npos) << out;
    EXPECT_EQ((out + err).find(kAccount), std::string::npos) << "the account reference was written";
  }
  testing::internal::CaptureStdout();
  get(ours + "&codeBar=ABC");
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "startServer : {apiObjectId: ***, codeBar: ABC}"),
            std::string::npos);
  // A stranger's forged line and escape bytes, and our code under other spellings.
  testing::internal::CaptureStdout();
  EXPECT_EQ(get(account("wrong") + "&codeBar=%0A2099-01-01%20FAKE%20LOG%20LINE%1B[31m").received,
            kRefusal);
  get("apiobjectid=" + QByteArray(kAccount) + "&apiObjetId=" + QByteArray(kAccount));
  // The capture covers both requests above: the second sends the real reference under misspelt
  // parameter names, which the log must still not show.
  const std::string forged = testing::internal::GetCapturedStdout();
  EXPECT_NE(forged.find("\\n2099-01-01 FAKE LOG LINE\\x1b[31m"), std::string::npos) << forged;
  // Looks for a real line break before 2099, where the check above looks for a backslash and an n.
  // The first would let a query start a log line of its own.
  EXPECT_EQ(forged.find("\n2099"), std::string::npos) << forged;
  EXPECT_EQ(forged.find('\x1b'), std::string::npos) << forged;
  EXPECT_EQ(forged.find(kAccount), std::string::npos) << forged;
  // Raw 8-bit controls, an override and a line separator.
  testing::internal::CaptureStdout();
  get(account("wrong") + "&codeBar=%9B31m%85%E2%80%AEx%E2%80%A8y");
  const std::string marks = testing::internal::GetCapturedStdout();
  EXPECT_NE(marks.find("\\x9b31m\\x85\\u202ex\\u2028y"), std::string::npos) << marks;
  // A structure without an account reference accepts nobody.
  state->currentStructure->apiObjetId.reset();
  // An empty reference in the query must not count as equal to a missing one.
  EXPECT_EQ(get("apiObjectId=&codeBar=ABC").received, kRefusal);
  EXPECT_EQ(get(ours + "&codeBar=ABC").received, kRefusal);
  // A second start keeps the one server.
  ScanHttpServer* first = menu->scanServer.get();
  menu->startServer();
  EXPECT_EQ(menu->scanServer.get(), first);
}

TEST_F(ScanLinkTest, PointOfSaleTotalGoesBack) {
  stored(1, 1000, 5, EquipementType::PRODUIT, "ABC-1");
  load();  // the point of sale takes the codes
  menu->startServer();
  const QByteArray ours = account(kAccount);
  const RawExchange first = get(ours + "&codeBar=ABC-1");
  // The tax applies to the price with its margin: 1000 x 1.10 = 1100, then 1100 x 1.1925 =
  // 1311.75. Tax on the bare price would give 1292.5.
  EXPECT_NEAR(vente->montantTotal(), 1311.75, 1e-9);  // 1000 + 10 % margin + 19.25 % tax
  // The expected body goes through doubleToText too, so the digits agree however the sum was
  // rounded.
  EXPECT_EQ(first.received, accepted(doubleToText(vente->montantTotal()).c_str()));
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 1);
  get(ours + "&codeBar=ABC-1");
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 2);
  // An unknown code, the pairing word and codeBarAdd leave the sale alone.
  for (const char* query : {"&codeBar=nothing", "&codeBar=appairer", "&codeBarAdd=ABC-1"}) {
    SCOPED_TRACE(query);
    // These requests are still answered with 200 and the current total, not with 0.0 or an error.
    EXPECT_EQ(get(ours + query).received, accepted(doubleToText(vente->montantTotal()).c_str()));
  }
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 2);
  // Two units, 2 x 1311.75, read through the menu instead of the sale.
  EXPECT_NEAR(menu->saleTotal(), 2623.5, 1e-9);
}

TEST_F(ScanLinkTest, NoServerWhenOffOrTheAddressIsNotPrivate) {
  QTcpServer occupant;
  struct Case {
    const char* what;
    const char* name;
    std::string value;
    bool failure;  // written on the error console
  };
  const Case cases[] = {
      {"turned off", "ZELVORA_SCAN_LINK", "off", false},
      {"a public address", "ZELVORA_SCAN_LINK_ADDRESS", "8.8.8.8", true},
      {"the any-address", "ZELVORA_SCAN_LINK_ADDRESS", "0.0.0.0", true},
      {"the port is taken", "ZELVORA_SCAN_LINK_PORT", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undone at the end of each row, so the next one starts from the values of SetUp again.
    ScopedEnv scoped;
    // An empty value marks the row that changes no variable and occupies the desktop's address and
    // port instead.
    if (c.value.empty()) {
      ASSERT_TRUE(occupant.listen(QHostAddress(QString::fromLatin1(kDesktop)), port));
    } else {
      scoped.set(c.name, c.value);
    }
    testing::internal::CaptureStderr();
    menu->startServer();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(menu->scanServer);
    // Checked both ways: a start that fails must write the message, and a link turned off on
    // purpose must stay quiet.
    EXPECT_EQ(err.find("Oh noes! ") != std::string::npos, c.failure) << err;
    occupant.close();
  }
}

TEST_F(ScanLinkTest, LogoutStopsTheServerAndSignInStartsItAgain) {
  menu->startServer();
  ASSERT_TRUE(menu->scanServer);
  runTask(menu->disconnect());
  idle();
  EXPECT_FALSE(menu->scanServer);
  EXPECT_FALSE(get(account(kAccount)).connected);
  signIn(UserRole::MANAGER);
  // Requests are matched against the current structure's reference, so it has to be in place
  // before the last one is sent.
  state->currentStructure->apiObjetId = kAccount;
  registerPermanentControllers();  // the sign-in's step; the ready step ran once already
  ASSERT_TRUE(menu->scanServer);
  EXPECT_EQ(get(account(kAccount)).received, accepted("0.0"));
}

// The link closes before the final synchronisation, however slow the backend,
// and opens again when the user keeps the session.
TEST_F(ScanLinkTest, LogoutClosesTheLinkBeforeTheFinalSynchronisation) {
  menu->startServer();
  ASSERT_TRUE(menu->scanServer);
  // A local change the backend refuses, so that the user is asked, and says no.
  db->write([&](objectdb::WriteTxn& txn) {
    // The record and its pending mark are written in one transaction, so the logout finds a change
    // it still has to send.
    Client local{.id = 77, .apiObjetId = kAccount, .structureId = kStructureId};
    db->collection<Client>().put(txn, local);
    PendingChanges::mark(txn, "Client", 77);
  });
  // Holds the first answer back for 300 ms, which leaves time to look at the link while the logout
  // is still waiting.
  backend.script("*", Answer::delayed(300ms).once());
  backend.script("/api/sync/clients", Answer::reply(500, "{}"));
  confirmLoss = false;
  bool done = false;
  // The coroutine uses its captures through this lambda object, which therefore has a name and
  // stays in scope until the logout is done.
  const auto logout = [&]() -> QCoro::Task<> {
    co_await menu->disconnect();
    done = true;
  };
  // Started detached because runTask would return only after the logout, too late to see the link
  // closed in the middle of it.
  startDetached(logout(), "logout");
  // The first journal entry shows that the backend has been asked; by then the server must already
  // be gone.
  waitFor([&] { return !backend.journal().empty(); });
  ASSERT_FALSE(backend.journal().empty());
  EXPECT_FALSE(menu->scanServer);
  EXPECT_FALSE(get(account(kAccount)).connected);
  waitFor([&] { return done; });
  ASSERT_TRUE(done);
  EXPECT_FALSE(askedLoss.empty());
  ASSERT_TRUE(menu->scanServer);  // the user stays signed in
  EXPECT_EQ(get(account(kAccount)).received, accepted("0.0"));
}

// A host that accepts connections and never answers.
class SilentHost {
 public:
  bool listen(const char* address, quint16 port) {
    // One signal may stand for several connections, hence the loop. The sockets belong to server_
    // and stay open until it is destroyed, so a client sees a connection without a reply, not a
    // closed one.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (server_.nextPendingConnection()) ++accepted;
    });
    return server_.listen(QHostAddress(QString::fromLatin1(address)), port);
  }
  int accepted = 0;

 private:
  QTcpServer server_;
};

// The phone sweeps 127.0.0.1-254: an impostor answers 200 to everything, a
// silent host never answers, the remembered desktop is gone; the genuine
// desktop is found and the pairing word reaches no page.
TEST_F(ScanLinkTest, PhoneFindsTheGenuineDesktop) {
  menu->startServer();
  ASSERT_TRUE(menu->scanServer);
  recordCodes();
  int impostorRequests = 0;
  ScanHttpServer impostor([&](const ScanHttpRequest&) {
    ++impostorRequests;
    return ScanHttpReply{.status = 200, .body = "0.0"};
  });
  impostor.listen(QHostAddress(QStringLiteral("127.0.0.3")), port);
  SilentHost silent;
  ASSERT_TRUE(silent.listen("127.0.0.4", port));

  becomePhone();
  // Nobody listens on this address, so the remembered host fails and the search has to go on to
  // the sweep.
  menu->desktopHost = std::string("127.0.0.9");
  testing::internal::CaptureStdout();
  runTask(menu->discoverLocalServer());
  const std::shared_ptr<AppLoadingOverlay> overlay = AppLoadingOverlay::instance();
  EXPECT_TRUE(overlay->isShowing());
  ASSERT_TRUE(overlay->view());
  EXPECT_EQ(overlay->view()->text(), "Appairage de l'application");
  // The task above returned with the overlay still up, so the sweep's end is seen by the overlay
  // going away.
  waitFor([&] { return !overlay->isShowing(); });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(overlay->isShowing());
  EXPECT_EQ(menu->desktopHost(), kDesktop);
  EXPECT_NE(out.find("discoverLocalServer : 127.0.0.5 true"), std::string::npos) << out;
  EXPECT_EQ(out.find(kAccount), std::string::npos);
  // A genuine desktop refuses a reference that is not its own with 401. The impostor's 200 to such
  // a reference gives it away, so no second request follows.
  EXPECT_EQ(impostorRequests, 1);  // asked with a stranger's reference, then dropped
  EXPECT_GE(silent.accepted, 1);
  EXPECT_TRUE(codes.empty());

  // The remembered desktop still answers: no sweep, the overlay goes at once.
  const int before = impostorRequests;
  runTask(menu->discoverLocalServer());
  EXPECT_FALSE(overlay->isShowing());
  EXPECT_EQ(menu->desktopHost(), kDesktop);
  // Gives a sweep that should not have started the time to reach the impostor before the count is
  // compared.
  spinEventLoop(50ms);
  EXPECT_EQ(impostorRequests, before);
  EXPECT_TRUE(codes.empty());
}

TEST_F(ScanLinkTest, NoDesktopFoundTakesTheOverlayDown) {
  becomePhone();  // no server runs anywhere on the port
  runTask(menu->discoverLocalServer());
  waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); });
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
  // The host is empty, not null, which is also the value the relay test uses for a phone without a
  // desktop.
  EXPECT_EQ(menu->desktopHost(), "");
}

TEST_F(ScanLinkTest, PhoneWithoutAddressAndDesktopEnd) {
  becomePhone();
  env.set("ZELVORA_SCAN_LINK_ADDRESS", "8.8.8.8");  // no private address to sweep from
  // The failure comes out of the task as an exception, and the overlay must not be left up behind
  // it.
  EXPECT_THROW(runTask(menu->discoverLocalServer()), std::runtime_error);
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());

  // On a desktop the phone's end does nothing.
  Platform::setKind(PlatformKind::desktop);
  // The public address set above is still in force and would keep the server from starting.
  env.set("ZELVORA_SCAN_LINK_ADDRESS", kDesktop);
  menu->startServer();
  recordCodes();
  menu->desktopHost = std::string(kDesktop);
  runTask(menu->discoverLocalServer());
  EXPECT_FALSE(AppLoadingOverlay::instance()->isShowing());
  // A server runs and the host is right, so the 0.0 and the missing code come from the platform
  // kind alone.
  EXPECT_EQ(runTask(menu->scanResultSend("ABC")), 0.0);
  EXPECT_TRUE(codes.empty());
}

TEST_F(ScanLinkTest, RelayToastsAndTotals) {
  stored(1, 1000, 5, EquipementType::PRODUIT, "ABC-1");
  load();
  menu->startServer();
  // Stands for the desktop of another account. The toast expected below is the status text
  // "Unauthorized", not this body.
  ScanHttpServer foreign([](const ScanHttpRequest&) {
    return ScanHttpReply{.status = 401, .body = "Vous ne pouvez pas scanner"};
  });
  foreign.listen(QHostAddress(QStringLiteral("127.0.0.6")), port);
  becomePhone();

  menu->desktopHost = std::string(kDesktop);
  // The code travels over HTTP into the sale of this same process, and the total comes back as
  // text and is read into a double; the checks below want it equal to the sale's own.
  const double total = runTask(menu->scanResultSend("ABC-1"));
  EXPECT_NEAR(total, 1311.75, 1e-9);
  EXPECT_DOUBLE_EQ(total, vente->montantTotal());
  EXPECT_DOUBLE_EQ(menu->saleTotal(), total);
  ASSERT_TRUE(ShortToast::current());
  EXPECT_EQ(ShortToast::current()->text(), "Fait !");
  EXPECT_FALSE(CustomToast::errorToastOpen());

  SilentHost silent;
  ASSERT_TRUE(silent.listen("127.0.0.4", port));
  struct Case {
    const char* what;
    std::string host;
    const char* toast;
  };
  const Case cases[] = {
      {"no desktop yet", "", "Mauvaise connexion a l'application desktop"},
      {"the desktop is gone", "127.0.0.9", "Mauvaise connexion a l'application desktop"},
      {"another account's desktop", "127.0.0.6", "Unauthorized"},
      // Waited for the probe time-out (400 ms here), not the backend's 30 s.
      {"a silent desktop", "127.0.0.4", "Mauvaise connexion a l'application desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Otherwise the error toast of the row before could satisfy the checks of this one.
    ToastQueue::instance().clear();
    menu->desktopHost = c.host;
    // Stays empty until the relay returns, which tells a relay that still waits from one that
    // failed with 0.0.
    std::optional<double> sent;
    const auto send = [&]() -> QCoro::Task<> { sent = co_await menu->scanResultSend("ABC-1"); };
    startDetached(send(), "relay");
    // Lies between the 400 ms probe time-out and the backend's 30 s, so a relay that used the
    // longer one fails here. waitFor, with its 30 s, could not tell them apart.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!sent && std::chrono::steady_clock::now() < limit) spinEventLoop(5ms);
    ASSERT_TRUE(sent) << "the relay still waits";
    EXPECT_EQ(*sent, 0.0);
    EXPECT_TRUE(CustomToast::errorToastOpen());
    EXPECT_NE(toastText().find(c.toast), std::string::npos) << toastText();
  }
  // The four failed relays used the same code, so a quantity above 1 would mean that one of them
  // had reached the sale.
  EXPECT_EQ(catalogueItem(1)->qteSelectionne, 1);  // only the relayed scan counted
}

}  // namespace
}  // namespace zelvora::test
