/*
 * Checks what MainHttpInterceptor adds to a client: an overlay while a request runs, a toast when
 * it fails, one resend after a 401 unless the request is a login, and log lines without secrets.
 * The fixture joins a loopback TestBackend to a client whose interceptor reports to a recording
 * overlay and toaster. Tests script an answer, run the request to its end, then read the
 * recorders, the captured log or the backend's journal. The last tests set this against
 * QuietHttpInterceptor and cover the clients shared by the whole process.
 */
#include "core/config/main_http_interceptor.h"

#include <gtest/gtest.h>

#include "core/config/http_client.h"
#include "core/config/http_clients.h"
#include "core/config/quiet_http_interceptor.h"
#include "support/log_capture.h"
#include "support/recording_overlay.h"
#include "support/recording_toaster.h"
#include "support/run_task.h"
#include "support/stalling_server.h"
#include "support/test_backend.h"

namespace zelvora {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::runTask;

// The "+" and "&" are written differently once encoded, so a search for the whole password could
// miss an encoded copy. The log tests therefore also look for "S3cr3t", the part that stays the
// same.
constexpr const char* kPassword = "S3cr3t+pw&x";
constexpr const char* kAccountCode = "Xq7Lw2Pz9Rk4Tn6Vb1Cm8Hd3Jf5Gs0AyEuWoQiZt";

class MainHttpInterceptorTest : public ::testing::Test {
 protected:
  // The client is built here and not in a member initialiser because its base URL is known only
  // once the backend has started.
  void SetUp() override {
    ASSERT_TRUE(backend.start());
    HttpOptions options;
    options.baseUrl = QUrl(QString::fromStdString(backend.baseUrl()));
    client = std::make_unique<HttpClient>(options);
    client->addInterceptor(std::make_shared<MainHttpInterceptor>(overlay, toaster));
  }

  // Runs a request that must fail; returns its error.
  HttpError failing(QCoro::Task<HttpReply> task) {
    try {
      runTask(std::move(task));
      // Records the failure and goes on, so the function still needs the placeholder error below
      // to return.
      ADD_FAILURE() << "the request completed";
    } catch (const HttpError& error) {
      return error;
    }
    return HttpError(HttpErrorKind::kNetwork, "none");
  }

  // What a user account creation sends: a JSON body holding the password.
  QCoro::Task<HttpReply> createUser() {
    // The password and the account code travel in the body and again in the query, so the resend
    // and log tests cover both places.
    const Json account = {
        {"phone", "690000001"}, {"password", kPassword}, {"apiObjetId", kAccountCode}};
    return client->post("/api/auth/create/user", account.dump(),
                        {{"apiObjetId", kAccountCode}, {"password", kPassword}});
  }

  test::TestBackend backend;
  std::shared_ptr<test::RecordingOverlay> overlay = std::make_shared<test::RecordingOverlay>();
  std::shared_ptr<test::RecordingToaster> toaster = std::make_shared<test::RecordingToaster>();
  std::unique_ptr<HttpClient> client;
};

TEST_F(MainHttpInterceptorTest, ShowsTheOverlayWhileARequestRuns) {
  const HttpReply reply = runTask(createUser());
  EXPECT_EQ(reply.status, 200);
  // The recorder gains one text each time the overlay is shown, so a single entry means it was
  // shown once.
  EXPECT_EQ(overlay->texts, std::vector<std::string>{"Traitement en cours..."});
  EXPECT_FALSE(overlay->isShowing());
  EXPECT_TRUE(toaster->messages.empty());

  // The overlay text goes through the translation hook.
  HttpClient translated(client->options());
  // Needs a recorder of its own, since the fixture's overlay already holds the text of the first
  // request.
  auto english = std::make_shared<test::RecordingOverlay>();
  translated.addInterceptor(
      std::make_shared<MainHttpInterceptor>(english, toaster, [](const std::string& key) {
        // The French text itself is the key, and any other key is handed back as it is.
        return key == "Traitement en cours..." ? "Treatment in progress..." : key;
      }));
  runTask(translated.get("/api/contactUs/"));
  EXPECT_EQ(english->texts, std::vector<std::string>{"Treatment in progress..."});
}

TEST_F(MainHttpInterceptorTest, SendsARequestAgainOnceAfter401) {
  // once() limits the 401 to the first try. The second reaches the backend's own handler, which
  // answers 200 with the account.
  backend.script("/api/auth/create/user",
                 Answer::json(401, Json{{"message", "Session expirée"}}).once());
  const HttpReply reply = runTask(createUser());
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json->at("phone"), "690000001");

  const auto sent = backend.requestsTo("/api/auth/create/user");
  // Must be fatal, as the checks below read sent[1].
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].method, sent[0].method);
  // Compared in its raw form, so a query that got encoded a second time for the resend would show
  // up here.
  EXPECT_EQ(sent[1].rawQuery, sent[0].rawQuery);
  EXPECT_EQ(sent[1].body, sent[0].body);
  EXPECT_EQ(sent[1].header("Content-Type"), sent[0].header("Content-Type"));
  // The overlay is shown once for each try, while the 401 that leads to the resend gives no toast:
  // the user hears of an error only when the second try fails too.
  EXPECT_EQ(overlay->texts.size(), 2u);
  EXPECT_FALSE(overlay->isShowing());
  EXPECT_TRUE(toaster->messages.empty());
}

TEST_F(MainHttpInterceptorTest, ASecond401FailsWithOneToastAndNeverLoops) {
  // Without once() each try gets the 401, so a client that kept sending would go past the two
  // requests counted below.
  backend.script("/api/auth/create/user",
                 Answer::json(401, Json{{"message", "Compte non autorisé"}}));
  const HttpError error = failing(createUser());
  EXPECT_EQ(error.status(), 401);
  EXPECT_EQ(backend.requestsTo("/api/auth/create/user").size(), 2u);
  EXPECT_EQ(toaster->messages, std::vector<std::string>{"Compte non autorisé"});
  EXPECT_FALSE(overlay->isShowing());

  // The same multipart upload is rebuilt for its second try.
  backend.clearScripts();
  backend.script("/api/file/upload/image", Answer::json(401, Json::object()).once());
  const HttpReply uploaded = runTask(client->postMultipart(
      "/api/file/upload/image", {{"file", "a.png", "image/png", QByteArray("\x89PNG", 4)}},
      {{"path", "/p/"}}));
  EXPECT_EQ(uploaded.text, backend.baseUrl() + "/files/p/a.png");
  // The scripted 401 stores nothing, so the one upload is the second try's. Its file name and path
  // are confirmed by the URL above.
  EXPECT_EQ(backend.uploads().size(), 1u);
}

TEST_F(MainHttpInterceptorTest, ALoginIsNeverSentAgain) {
  // The account exists with another password, so the 401 comes from the backend's own login check
  // and not from a script.
  backend.addAccount(Json{{"id", 1}, {"phone", "690000001"}}, "right");
  const HttpError error = failing(client->post(
      "/api/auth/login", "", {{"phoneOrEmail", "690000001"}, {"password", kPassword}}));
  EXPECT_EQ(error.status(), 401);
  // One request, where a 401 on createUser leads to two: the login path is left out of the resend.
  EXPECT_EQ(backend.requestsTo("/api/auth/login").size(), 1u);
  EXPECT_EQ(toaster->messages, std::vector<std::string>{"Identifiant ou mot de passe incorrect"});
  EXPECT_FALSE(overlay->isShowing());
}

TEST_F(MainHttpInterceptorTest, ToastsTheBackendMessageElseOurOwnText) {
  struct Case {
    int status;
    const char* body;
    const char* contentType;
    const char* toast;
  };
  // The toast shows the reply's "message" when there is one, even if the body is declared as
  // text/plain, and a number such as 42 is written out as text. A missing, empty or null message,
  // a body that is not an object and one that does not parse all give the fixed text with the
  // status.
  const Case cases[] = {
      {500, R"({"message":"Stock insuffisant"})", "application/json", "Stock insuffisant"},
      {400, R"({"message":"Erreur"})", "text/plain", "Erreur"},
      {500, R"({"message":42})", "application/json", "42"},
      {500, R"({"error":"x"})", "application/json", "Erreur du serveur (code 500)"},
      {500, R"({"message":""})", "application/json", "Erreur du serveur (code 500)"},
      {500, R"({"message":null})", "application/json", "Erreur du serveur (code 500)"},
      {502, "<html><body>Bad gateway</body></html>", "text/html", "Erreur du serveur (code 502)"},
      {500, "null", "application/json", "Erreur du serveur (code 500)"},
      {500, R"(["message"])", "application/json", "Erreur du serveur (code 500)"},
      {503, "{broken", "application/json", "Erreur du serveur (code 503)"},
      {404, "", "application/json", "Erreur du serveur (code 404)"},
  };
  // Nested too deeply to be read, as JSON or as text.
  const std::string deep =
      R"({"message":)" + std::string(60000, '[') + std::string(60000, ']') + "}";
  for (const auto& c : cases) {
    // Cleared for each case, so comparing with a list of one text also proves that no second toast
    // was shown.
    toaster->messages.clear();
    backend.script("/api/auth/create/user", Answer::reply(c.status, c.body, c.contentType).once());
    const HttpError error = failing(createUser());
    EXPECT_EQ(error.status(), c.status) << c.body;
    EXPECT_EQ(toaster->messages, std::vector<std::string>{c.toast}) << c.body;
    EXPECT_FALSE(overlay->isShowing()) << c.body;
  }
  // A text/plain body is also searched for a message, as the 400 case above shows, so the deep
  // nesting has to be survived under both types.
  for (const char* contentType : {"application/json", "text/plain"}) {
    toaster->messages.clear();
    backend.script("/api/auth/create/user",
                   Answer::reply(500, QByteArray::fromStdString(deep), contentType).once());
    EXPECT_EQ(failing(createUser()).status(), 500) << contentType;
    EXPECT_EQ(toaster->messages, std::vector<std::string>{"Erreur du serveur (code 500)"});
  }
}

TEST_F(MainHttpInterceptorTest, TransportFailuresToastOurOwnTextWithoutTheUrl) {
  test::StallingServer silent(test::StallingServer::Mode::kAcceptAndStall);
  ASSERT_TRUE(silent.start());
  // Copies the fixture client's options and shortens only the receive time-out, so the wait on the
  // stalling server stays brief.
  HttpOptions impatient = client->options();
  impatient.receiveTimeout = 300ms;
  HttpClient quick(impatient);
  quick.addInterceptor(std::make_shared<MainHttpInterceptor>(overlay, toaster));
  // An absolute URL, because the base URL in the copied options still points at the backend.
  const std::string silentUrl = silent.baseUrl() + "/api/auth/create/user";
  const HttpError timeout = failing(quick.post(silentUrl, "{}", {{"password", kPassword}}));
  EXPECT_TRUE(timeout.isTimeout());
  backend.script("/api/file/upload/image", Answer::drop());
  failing(client->postMultipart("/api/file/upload/image", {{"file", "a.png", "image/png", "x"}},
                                {{"path", "/p/"}, {"apiObjetId", kAccountCode}}));
  EXPECT_EQ(toaster->messages, (std::vector<std::string>{"Délai d'attente dépassé",
                                                         "Connexion au serveur interrompue"}));
  for (const auto& message : toaster->messages) {
    // Qt's own network error texts can name the URL or the host, so passing one on to the toaster
    // would fail here.
    EXPECT_EQ(message.find("127.0.0.1"), std::string::npos) << message;
    EXPECT_EQ(message.find("http"), std::string::npos) << message;
  }
  EXPECT_FALSE(overlay->isShowing());
}

TEST_F(MainHttpInterceptorTest, LogLinesHoldNoQueryPasswordOrAccountCode) {
  // A backend that echoes what it was sent, as text and as JSON.
  const std::string echo = std::string("refused for ") + kPassword + " / " + kAccountCode;
  // The two createUser calls below use up one once() script each, so both the text echo and the
  // JSON echo get logged.
  backend.script("/api/auth/create/user",
                 Answer::text(500, QByteArray::fromStdString(echo)).once());
  backend.script("/api/auth/create/user", Answer::json(400, Json{{"message", "Refusé"},
                                                                 {"account",
                                                                  {{"password", "other-secret"},
                                                                   {"token", "tok-123"},
                                                                   {"apiObjetId", kAccountCode}}},
                                                                 {"note", kPassword}})
                                              .once());
  test::LogCapture log;
  failing(createUser());
  failing(createUser());
  const std::string lines = log.all();
  // Shows that the error was logged at all. The searches for secrets below would pass on an empty
  // log too.
  EXPECT_NE(lines.find("error.response"), std::string::npos) << lines;
  EXPECT_NE(lines.find("/api/auth/create/user"), std::string::npos) << lines;
  for (const char* secret : {kPassword, kAccountCode, "other-secret", "tok-123", "S3cr3t"}) {
    EXPECT_EQ(lines.find(secret), std::string::npos) << secret << " in " << lines;
  }
  EXPECT_EQ(lines.find("apiObjetId="), std::string::npos) << lines;
  // Any "?" would mean that a URL was written together with its query.
  EXPECT_EQ(lines.find('?'), std::string::npos) << lines;
}

// A login's error body echoing the password in any encoding, even ones no
// mask knows, and control characters that would forge console lines: only the
// status and our own short text are written.
TEST_F(MainHttpInterceptorTest, ALoginErrorBodyNeverShowsThePasswordNorForgesLines) {
  // The "#", space, quote, slash and accented letter are spelled differently by the encodings
  // below. Only the last echo holds the password as it stands, so hiding exact matches would miss
  // the others.
  constexpr const char* kLoginPassword = "Boutique#2024 \"/é";
  const std::string echoes[] = {
      "password=Boutique%232024%20%22%2F%C3%A9",  // percent-encoded
      "password=Boutique%232024+%22%2F%C3%A9",    // form-encoded
      "password%3DBoutique%25232024%2520%2522%252F%25C3%25A9",  // encoded twice
      "password&#61;Boutique&#35;2024&#32;&quot;/&eacute;",     // HTML entities
      "{\"echo\":\"Boutique\\u00232024\\u0020\\u0022/\\u00e9\"}",   // \u-escaped
      "{\"message\":\"Boutique&#35;2024\"}",
      std::string("plain ") + kLoginPassword,
  };
  for (const std::string& echo : echoes) {
    SCOPED_TRACE(echo);
    // The line break, date and colour escape added to the echo would look like a log line of their
    // own if the body were written out. The "2099" serves as the mark to search for.
    backend.script("/api/auth/login",
                   Answer::text(500, QByteArray::fromStdString(
                                         echo + "\n2099-01-01 FAKE LOG LINE\x1b[31m"))
                       .once());
    test::LogCapture log;
    failing(client->post("/api/auth/login", "",
                         {{"phoneOrEmail", "690000001"}, {"password", kLoginPassword}}));
    const std::string lines = log.all();
    EXPECT_NE(lines.find("500 /api/auth/login Erreur du serveur (code 500)"), std::string::npos)
        << lines;
    // "Boutique" comes before the first character that an encoding changes, so it is present in
    // all seven echoes and one search covers them.
    EXPECT_EQ(lines.find("Boutique"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("2099"), std::string::npos) << lines;
  }
  // A password in a JSON body elsewhere than a login.
  backend.script("/api/auth/create/user",
                 Answer::text(400, "p&#97;ssword: S3cr3t&#43;pw&#38;x").once());
  {
    // The block ends this capture before the next one starts, so each check reads only its own
    // lines.
    test::LogCapture log;
    failing(createUser());
    EXPECT_NE(log.all().find("400 /api/auth/create/user Erreur du serveur (code 400)"),
              std::string::npos) << log.all();
    EXPECT_EQ(log.all().find("S3cr3t"), std::string::npos) << log.all();
  }
  // The account code under another spelling of its key.
  backend.script("/api/auth/create/user",
                 Answer::json(400, Json{{"apiobjectid", kAccountCode}, {"x", kAccountCode}})
                     .once());
  test::LogCapture log;
  failing(createUser());
  // The code also sits under the unrelated key "x", so masking by key name alone would leave it in
  // the log.
  EXPECT_EQ(log.all().find(kAccountCode), std::string::npos) << log.all();
}

// Starts both requests, waits for the fast one and then reads the overlay while /slow is still
// held back by its delay. The result goes out through the pointer, which must stay valid, like
// both references, until the task ends.
QCoro::Task<void> slowAndFast(HttpClient& client, test::RecordingOverlay& overlay,
                              bool* showingWhileSlowRuns) {
  auto slow = client.get("/slow");
  auto fast = client.get("/api/contactUs/");
  co_await std::move(fast);
  *showingWhileSlowRuns = overlay.isShowing();
  // Awaited as well, so the slow request has finished before the test checks the overlay for the
  // last time.
  co_await std::move(slow);
}

TEST_F(MainHttpInterceptorTest, TheFirstReplyDismissesTheOneOverlay) {
  backend.script("/slow", Answer::json(200, Json::array()).after(200ms));
  // Starts as true so that the check below also fails if the coroutine never writes to it.
  bool showing = true;
  runTask(slowAndFast(*client, *overlay, &showing));
  // Running requests are not counted: the overlay is shown twice, yet the first reply hides it
  // while the other request is still out.
  EXPECT_FALSE(showing);
  EXPECT_EQ(overlay->texts.size(), 2u);
  EXPECT_FALSE(overlay->isShowing());
}

TEST_F(MainHttpInterceptorTest, TheQuietClientShowsNothingAndNeverRetries) {
  HttpClient quiet(client->options());
  quiet.addInterceptor(std::make_shared<QuietHttpInterceptor>());
  // Scripted without once(), so a resend would be seen as a second request and not be hidden by a
  // success.
  backend.script("/api/sync/clients", Answer::json(401, Json{{"message", "non"}}));
  const HttpError error = failing(quiet.post("/api/sync/clients", "[]"));
  EXPECT_EQ(error.status(), 401);
  EXPECT_EQ(error.reply()->json, Json({{"message", "non"}}));
  EXPECT_EQ(backend.requestsTo("/api/sync/clients").size(), 1u);
  EXPECT_TRUE(overlay->texts.empty());
  EXPECT_TRUE(toaster->messages.empty());
}

TEST_F(MainHttpInterceptorTest, TheProcessWideClientsGetTheirInterceptorsOnce) {
  // The clients live as long as the process, so their interceptors keep these two.
  static const auto sharedOverlay = std::make_shared<test::RecordingOverlay>();
  static const auto sharedToaster = std::make_shared<test::RecordingToaster>();
  // The result is not checked, because when the test is repeated in one process the interceptors
  // are already in place. They then still hold the same two static recorders.
  HttpClients::installMainInterceptor(sharedOverlay, sharedToaster);
  HttpClients::installQuietInterceptor();
  // A second install returns false and changes nothing: the fixture's overlay offered here must
  // still be empty at the end.
  EXPECT_FALSE(HttpClients::installMainInterceptor(overlay, toaster));
  EXPECT_FALSE(HttpClients::installQuietInterceptor());
  // Drops what an earlier run in the same process may have recorded, so the counts below start
  // from zero.
  sharedOverlay->texts.clear();
  sharedToaster->messages.clear();

  backend.script("/api/contactUs/", Answer::json(401, Json{{"message", "non"}}));
  // Absolute, since the shared clients were not built with this backend's base URL.
  const std::string url = backend.baseUrl() + "/api/contactUs/";
  failing(HttpClients::quietClient().get(url));
  EXPECT_TRUE(sharedOverlay->texts.empty());
  EXPECT_TRUE(sharedToaster->messages.empty());
  failing(HttpClients::mainClient().get(url));
  EXPECT_EQ(sharedOverlay->texts.size(), 2u);
  EXPECT_EQ(sharedToaster->messages, std::vector<std::string>{"non"});
  // One request from the quiet client and two from the main one, which sends again after the 401.
  EXPECT_EQ(backend.requestsTo("/api/contactUs/").size(), 3u);
  EXPECT_TRUE(overlay->texts.empty());
}

}  // namespace
}  // namespace zelvora
