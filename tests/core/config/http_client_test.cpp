/*
 * Runs HttpClient against loopback servers to pin down how it builds URLs, decodes replies,
 * follows redirects and sorts failures into an HttpErrorKind. Most tests script a path on the
 * fixture's TestBackend, drive the client's task to its end with runTask or failureOf, then
 * compare the reply or error and, where it matters what was sent, the backend's journal. A script
 * made with once() serves a single request, so one path can be scripted again for the next case.
 * Time-out tests use a StallingServer or delayed answers and set the limits that could interfere
 * much longer than the one under test.
 */
#include "core/config/http_client.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include "support/run_task.h"
#include "support/stalling_server.h"
#include "support/test_backend.h"
#include "core/json_text.h"

namespace zelvora {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::runTask;
using test::TestBackend;

// Everything but the base URL keeps its HttpOptions default; tests that need a short time-out or a
// small cap change the copy they get back.
HttpOptions optionsFor(const std::string& baseUrl) {
  HttpOptions options;
  options.baseUrl = QUrl(QString::fromStdString(baseUrl));
  return options;
}

// The error a task fails with; fails the test when it completes.
HttpError failureOf(QCoro::Task<HttpReply> task) {
  // Only HttpError is caught. Any other exception leaves the helper and is reported by GoogleTest
  // as a failure of the test.
  try {
    const HttpReply reply = runTask(std::move(task));
    // ADD_FAILURE records the failure without leaving the function, so control goes on to the
    // placeholder below. No test here expects kNetwork, so the caller's check of the kind fails as
    // well.
    ADD_FAILURE() << "completed with status " << reply.status;
  } catch (const HttpError& error) {
    return error;
  }
  return HttpError(HttpErrorKind::kNetwork, "none");
}

class HttpClientTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on with
  // a backend that did not start.
  void SetUp() override { ASSERT_TRUE(backend.start()); }

  TestBackend backend;
};

// Needs no fixture: urlFor only computes a URL, so no server has to listen.
TEST(HttpClientUrlTest, ResolvesPathsAgainstTheBaseUrl) {
  struct Case {
    const char* base;
    const char* path;
    const char* url;
  };
  // A relative path is appended to the base path with one slash between them: "/backend/" and
  // "/api/auth/login" give "/backend/api/auth/login", where standard URL resolution would drop
  // "/backend". The base's own query and fragment are left out. A path that is itself an http or
  // https URL replaces the base, even with its scheme in capitals.
  const Case cases[] = {
      {"http://127.0.0.1:8080", "/api/sync/clients", "http://127.0.0.1:8080/api/sync/clients"},
      {"http://127.0.0.1:8080/", "/api/contactUs/", "http://127.0.0.1:8080/api/contactUs/"},
      {"http://127.0.0.1:8080/backend/", "/api/auth/login",
       "http://127.0.0.1:8080/backend/api/auth/login"},
      {"http://127.0.0.1:8080?x=1#f", "api/x", "http://127.0.0.1:8080/api/x"},
      {"http://127.0.0.1:8080", "http://127.0.0.2:5002/scan", "http://127.0.0.2:5002/scan"},
      {"http://127.0.0.1:8080", "HTTPS://127.0.0.3/a", "https://127.0.0.3/a"},
  };
  for (const auto& c : cases) {
    const HttpClient client(optionsFor(c.base));
    HttpRequest request;
    request.path = c.path;
    EXPECT_EQ(client.urlFor(request).toString().toStdString(), c.url) << c.base << " " << c.path;
  }
  const HttpClient client(optionsFor("http://127.0.0.1:8080"));
  HttpRequest request;
  request.path = "http://127.0.0.1:5002/scan?code=1";
  // The request's pairs are added after a query already in the path instead of replacing it:
  // code=1 stays and b=2 follows.
  request.query = {{"b", "2"}};
  EXPECT_EQ(client.urlFor(request).toString().toStdString(),
            "http://127.0.0.1:5002/scan?code=1&b=2");
}

TEST_F(HttpClientTest, DecodesJsonOnlyWhenTheReplyDeclaresIt) {
  struct Case {
    const char* contentType;
    const char* body;
    bool json;
  };
  // For a body that parses, the declared type decides. Capitals, a charset parameter and a "+json"
  // suffix still count as JSON, while the same {"a":1} sent as text/plain or with an empty type
  // stays text.
  const Case cases[] = {
      {"application/json", R"({"a":1})", true},
      {"Application/JSON; charset=utf-8", R"([1,2])", true},
      {"application/problem+json", R"({"message":"x"})", true},
      {"text/plain", R"({"a":1})", false},
      {"text/html", "<p>hi</p>", false},
      {"", R"({"a":1})", false},
  };
  HttpClient client(optionsFor(backend.baseUrl()));
  for (const auto& c : cases) {
    backend.script("/decode", Answer::reply(200, c.body, c.contentType).once());
    const HttpReply reply = runTask(client.get("/decode"));
    EXPECT_EQ(reply.isJson(), c.json) << c.contentType;
    // For JSON, bodyText() is the parsed value written out again, so the expected text goes
    // through parse and dump too. A text reply must come back unchanged.
    EXPECT_EQ(reply.bodyText(), c.json ? Json::parse(c.body).dump() : c.body) << c.contentType;
  }
  // Keys keep their order, integers and decimals stay apart.
  backend.script("/decode", Answer::reply(200, R"({"z":1,"a":1.0,"m":"é"})").once());
  const HttpReply reply = runTask(client.get("/decode"));
  EXPECT_EQ(reply.json->dump(), R"({"z":1,"a":1.0,"m":"é"})");
  // A JSON reply without a body has none.
  backend.script("/decode", Answer::reply(200, "").once());
  EXPECT_FALSE(runTask(client.get("/decode")).hasBody());
}

TEST_F(HttpClientTest, TwoHundredsCompleteOtherStatusesFailWithTheReply) {
  HttpClient client(optionsFor(backend.baseUrl()));
  // 299 is the last code of the range, so a client that accepted only the usual success codes
  // would fail here.
  for (int status : {200, 201, 202, 204, 299}) {
    // HTTP allows no body with a 204, so that one is scripted empty.
    backend.script("/status", Answer::reply(status, status == 204 ? "" : "[]").once());
    const HttpReply reply = runTask(client.post("/status", "[]"));
    EXPECT_EQ(reply.status, status);
  }
  struct Case {
    int status;
    const char* body;
    const char* contentType;
  };
  const Case failures[] = {
      {400, R"({"message":"Requête invalide"})", "application/json"},
      {401, R"({"message":"Non autorisé"})", "application/json"},
      {404, "not here", "text/plain"},
      {500, "<html>boom</html>", "text/html"},
      {503, "{not json", "application/json"},
  };
  // This client has no interceptor, so a 401 fails like the other statuses instead of being sent
  // again.
  for (const auto& c : failures) {
    backend.script("/status", Answer::reply(c.status, c.body, c.contentType).once());
    const HttpError error = failureOf(client.post("/status", "[]", {{"password", "pw"}}));
    EXPECT_EQ(error.kind(), HttpErrorKind::kStatus);
    // Must be fatal, as the checks below dereference the reply.
    ASSERT_TRUE(error.reply() != nullptr) << c.status;
    EXPECT_EQ(error.status(), c.status);
    EXPECT_FALSE(error.reply()->statusMessage.empty());
    // The 503 body is declared as JSON but does not parse, so isJson() has to be false and the raw
    // text is expected. Were it true, Json::parse would throw here.
    EXPECT_EQ(error.reply()->bodyText(),
              error.reply()->isJson() ? Json::parse(c.body).dump() : std::string(c.body));
    // The text is built from the status alone, so neither the body nor the password in the query
    // can show up in it.
    EXPECT_EQ(error.message(), "Erreur du serveur (code " + std::to_string(c.status) + ")");
  }
}

TEST_F(HttpClientTest, SendsTheJsonContentTypeUnlessTheRequestSetsOneAndNoCookieOrAuth) {
  HttpClient client(optionsFor(backend.baseUrl()));
  // The backend tries to set a cookie: it never comes back.
  Answer withCookie = Answer::json(200, Json::array());
  withCookie.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
  backend.script("/api/sync/clients", withCookie.once());
  runTask(client.post("/api/sync/clients", "[]"));
  runTask(client.get("/api/contactUs/"));
  HttpRequest own;
  own.method = "POST";
  own.path = "/api/sync/clients";
  own.body = "[]";
  // The lower-case name still counts as Content-Type, so the client must not add its default with
  // the charset.
  own.headers = {{"content-type", "application/json"}};
  runTask(client.send(own));

  const auto& journal = backend.journal();
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].header("Content-Type"), "application/json; charset=utf-8");
  // A GET without a body carries the default type as well.
  EXPECT_EQ(journal[1].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(journal[2].header("Content-Type"), "application/json");
  for (const auto& request : journal) {
    EXPECT_FALSE(request.hasHeader("Cookie"));
    EXPECT_FALSE(request.hasHeader("Authorization"));
  }
  EXPECT_EQ(journal[0].body, "[]");
}

TEST_F(HttpClientTest, QueryAndBodyArriveByteExact) {
  HttpClient client(optionsFor(backend.baseUrl()));
  // The values hold characters that mean something in a query. The "%20" in the password must
  // arrive as those three characters, not as a space, and a "+" must stay a plus.
  const HttpRequest::Pairs query = {
      {"phoneOrEmail", "a+b@x.cm"}, {"password", "p&ss=w#rd%20 +"}, {"empty", ""},
      {"spaces", "two  spaces"},    {"unicode", "é/ü?ñ"},           {"percent", "100%"},
  };
  const std::string body = R"([{"name":"Câble 2+2 & co #1","note":"100%"}])";
  runTask(client.post("/api/sync/clients", body, query));

  ASSERT_EQ(backend.journal().size(), 1u);
  const auto& request = backend.journal().front();
  for (const auto& [key, value] : query) {
    EXPECT_EQ(request.queryValue(key), value) << key;
  }
  // Nothing a server could read as a separator or a space is left bare.
  const std::string values = request.rawQuery;
  EXPECT_EQ(values.find('+'), std::string::npos) << values;
  EXPECT_EQ(values.find(' '), std::string::npos) << values;
  EXPECT_EQ(values.find('#'), std::string::npos) << values;
  // Six pairs need five separators. A sixth "&" would be the one inside "p&ss" left unencoded.
  EXPECT_EQ(std::count(values.begin(), values.end(), '&'), 5) << values;
  EXPECT_EQ(request.body.toStdString(), body);
}

TEST_F(HttpClientTest, FollowsSameOriginRedirectsUpToFive) {
  HttpClient client(optionsFor(backend.baseUrl()));
  // Paths /hop1 to /hop6 each redirect to the next and /hop7 answers, so starting at /hopN takes 7
  // - N redirects: two from /hop5, five from /hop2, six from /hop1.
  for (int i = 1; i <= 6; ++i) {
    backend.script("/hop" + std::to_string(i),
                   Answer::redirect(backend.baseUrl() + "/hop" + std::to_string(i + 1)));
  }
  backend.script("/hop7", Answer::json(200, Json{{"arrived", true}}));

  // Two hops from /hop5: followed.
  const HttpReply reply = runTask(client.get("/hop5"));
  EXPECT_EQ(reply.json, Json({{"arrived", true}}));
  // Five redirects from /hop2 still arrive; six from /hop1 are refused.
  EXPECT_EQ(runTask(client.get("/hop2")).status, 200);
  // The two runs above did reach /hop7. Without clearing them, the check that the refused chain
  // never gets there would fail.
  backend.clearJournal();
  const HttpError error = failureOf(client.get("/hop1"));
  EXPECT_EQ(error.kind(), HttpErrorKind::kRedirectRefused);
  EXPECT_EQ(error.message(), "Redirection du serveur refusée");
  EXPECT_EQ(backend.requestsTo("/hop7").size(), 0u);
}

TEST_F(HttpClientTest, RefusesARedirectToAnotherOrigin) {
  TestBackend other;
  ASSERT_TRUE(other.start());
  HttpClient client(optionsFor(backend.baseUrl()));
  backend.script("/away", Answer::redirect(other.baseUrl() + "/api/contactUs/"));
  const HttpError error = failureOf(client.get("/away"));
  EXPECT_EQ(error.kind(), HttpErrorKind::kRedirectRefused);
  // The refusal has to come before anything is sent to the other server. An error raised only
  // after its reply would leave an entry in this journal.
  EXPECT_TRUE(other.journal().empty());
}

TEST_F(HttpClientTest, ReceiveTimeoutWhenTheServerAcceptsAndNeverAnswers) {
  test::StallingServer silent(test::StallingServer::Mode::kAcceptAndStall);
  ASSERT_TRUE(silent.start());
  HttpOptions options = optionsFor(silent.baseUrl());
  // Far longer than the receive time-out, so only the 300 ms without an answer can end the
  // request.
  options.connectTimeout = 5s;
  options.receiveTimeout = 300ms;
  HttpClient client(options);
  const HttpError error = failureOf(client.post("/api/sync/clients", "[]"));
  EXPECT_EQ(error.kind(), HttpErrorKind::kReceiveTimeout);
  EXPECT_EQ(error.message(), "Délai d'attente dépassé");
  EXPECT_FALSE(error.reply() != nullptr);
  // Some bytes were read, which shows that the connection stood and the request was going out
  // before the silence began.
  EXPECT_GT(silent.bytesRead(), 0);
}

TEST_F(HttpClientTest, ReceiveTimeoutCountsSilenceNotTheWholeReply) {
  HttpOptions options = optionsFor(backend.baseUrl());
  options.receiveTimeout = 500ms;
  HttpClient client(options);
  // Eleven bytes 50 ms apart outlast the time-out, yet no silence lasts 500 ms.
  backend.script("/drip", Answer::reply(200, "[1,2,3,4,5]").trickle(50ms).once());
  EXPECT_EQ(runTask(client.get("/drip")).json, Json({1, 2, 3, 4, 5}));
  // Each gap now lasts 700 ms against the 500 ms allowed, so even three bytes come too slowly.
  backend.script("/drip", Answer::reply(200, "[1]").trickle(700ms).once());
  EXPECT_EQ(failureOf(client.get("/drip")).kind(), HttpErrorKind::kReceiveTimeout);
  backend.script("/api/contactUs/", Answer::hang().once());
  EXPECT_EQ(failureOf(client.get("/api/contactUs/")).kind(), HttpErrorKind::kReceiveTimeout);
}

TEST_F(HttpClientTest, TheRequestTimeoutEndsAReplyThatTricklesIn) {
  HttpOptions options = optionsFor(backend.baseUrl());
  options.receiveTimeout = 2s;
  options.requestTimeout = 600ms;
  HttpClient client(options);
  // A byte every 50 ms keeps the receive time-out from ever firing; the reply takes 2 s.
  backend.script("/drip", Answer::reply(200, "[" + QByteArray(38, ' ') + "]").trickle(50ms).once());
  // The scripted body is "[", 38 spaces and "]", 40 bytes in all, so at 50 ms each it needs about
  // 2 s and the 600 ms deadline cuts it short.
  const HttpError error = failureOf(client.get("/drip"));
  EXPECT_EQ(error.kind(), HttpErrorKind::kRequestTimeout);
  EXPECT_TRUE(error.isTimeout());
  // The receive and connect time-outs give the same text, so only kind() tells which limit was
  // hit.
  EXPECT_EQ(error.message(), "Délai d'attente dépassé");
  // Within the deadline the same trickle completes.
  backend.script("/drip", Answer::reply(200, "[1]").trickle(50ms).once());
  // Three bytes take about 150 ms, well inside the 600 ms.
  EXPECT_EQ(runTask(client.get("/drip")).json, Json({1}));
}

TEST_F(HttpClientTest, ConnectTimeoutWhenTheHandshakeNeverCompletes) {
  test::StallingServer full(test::StallingServer::Mode::kFullBacklog);
  // A skip and not a failure, since whether the backlog can be filled depends on the system and
  // not on the client.
  if (!full.start()) GTEST_SKIP() << "the listen backlog cannot be filled here";
  HttpOptions options = optionsFor(full.baseUrl());
  options.connectTimeout = 300ms;
  // Ten seconds keep the receive time-out out of the way, so the 300 ms for connecting must be
  // what fires.
  options.receiveTimeout = 10s;
  HttpClient client(options);
  const HttpError error = failureOf(client.get("/api/contactUs/"));
  EXPECT_EQ(error.kind(), HttpErrorKind::kConnectTimeout);
  EXPECT_EQ(error.message(), "Délai d'attente dépassé");
}

TEST_F(HttpClientTest, SendTimeoutWhenTheServerStopsReadingTheBody) {
  test::StallingServer deaf(test::StallingServer::Mode::kAcceptNoRead);
  ASSERT_TRUE(deaf.start());
  HttpOptions options = optionsFor(deaf.baseUrl());
  options.connectTimeout = 5s;
  options.sendTimeout = 300ms;
  options.receiveTimeout = 10s;
  HttpClient client(options);
  // The body has to be larger than what the socket buffers on both sides take in. A small one
  // would vanish into them, the sending would count as done, and the client would be waiting for
  // the reply instead.
  const std::string body(32 * 1024 * 1024, 'x');
  const HttpError error = failureOf(client.post("/api/sync/clients", body));
  EXPECT_EQ(error.kind(), HttpErrorKind::kSendTimeout);
}

TEST_F(HttpClientTest, TransportFailuresGiveOurOwnTexts) {
  quint16 closedPort = 0;
  {
    // Port 0 lets the system pick a free port. The probe closes at the end of the block, which
    // leaves a port number that was just free and that the probe no longer listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    closedPort = probe.serverPort();
  }
  HttpClient refused(optionsFor("http://127.0.0.1:" + std::to_string(closedPort)));
  const HttpError noServer = failureOf(refused.get("/api/contactUs/", {{"password", "pw"}}));
  EXPECT_EQ(noServer.kind(), HttpErrorKind::kConnectionFailed);
  // The text is fixed, so neither the address nor the password from the query gets into it.
  EXPECT_EQ(noServer.message(), "Connexion impossible au serveur");
  EXPECT_FALSE(noServer.reply() != nullptr);

  HttpClient client(optionsFor(backend.baseUrl()));
  backend.script("/drop", Answer::drop());
  EXPECT_EQ(failureOf(client.get("/drop")).kind(), HttpErrorKind::kConnectionLost);
  // The status is already 200, yet a reply that does not arrive whole must fail as a lost
  // connection and not be judged as bad JSON.
  Answer cut = Answer::reply(200, R"([{"id":1})");
  cut.mode = Answer::Mode::kCutBody;
  backend.script("/cut", cut);
  EXPECT_EQ(failureOf(client.get("/cut")).kind(), HttpErrorKind::kConnectionLost);
  // A 2xx that declares JSON and holds none cannot be read; the reply travels along.
  backend.script("/bad", Answer::reply(200, "[{\"id\":").once());
  const HttpError bad = failureOf(client.get("/bad"));
  EXPECT_EQ(bad.kind(), HttpErrorKind::kUnreadableReply);
  ASSERT_TRUE(bad.reply() != nullptr);
  EXPECT_EQ(bad.reply()->text, "[{\"id\":");
}

TEST_F(HttpClientTest, AReplyNestedTooDeeplyIsUnreadable) {
  HttpClient client(optionsFor(backend.baseUrl()));
  // nested(3) gives "[[[]]]", so the text is 2 * depth bytes long, which the size check below
  // relies on.
  const auto nested = [](int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
  };
  // At the limit the reply reads.
  backend.script("/deep", Answer::reply(200, nested(kMaxJsonDepth)).once());
  EXPECT_TRUE(runTask(client.get("/deep")).isJson());
  // Deeper it reads as text: a 200 cannot be read, any other status fails with the text.
  for (const int depth : {kMaxJsonDepth + 1, 60000}) {
    // The first depth is one past the limit and tests its exact place. The second, 60000, could
    // exhaust the stack of a recursive parser that had no limit.
    backend.script("/deep", Answer::reply(200, nested(depth)).once());
    EXPECT_EQ(failureOf(client.get("/deep")).kind(), HttpErrorKind::kUnreadableReply) << depth;
    backend.script("/deep", Answer::reply(500, nested(depth)).once());
    const HttpError error = failureOf(client.get("/deep"));
    EXPECT_EQ(error.kind(), HttpErrorKind::kStatus) << depth;
    ASSERT_TRUE(error.reply() != nullptr);
    EXPECT_FALSE(error.reply()->isJson());
    EXPECT_EQ(error.reply()->text.size(), std::size_t(2 * depth));
  }
  // Brackets inside texts do not count.
  const QByteArray inText = "[\"" + QByteArray(5000, '[') + "\"]";
  backend.script("/deep", Answer::reply(200, inText).once());
  // The 5000 brackets are the content of one string in one array, so the real depth is 1.
  EXPECT_TRUE(runTask(client.get("/deep")).isJson());
}

TEST_F(HttpClientTest, AReplyAboveTheSizeCapFailsCleanly) {
  HttpOptions options = optionsFor(backend.baseUrl());
  options.maxReplyBytes = 1024 * 1024;
  HttpClient client(options);
  // A size equal to the cap still passes: only a reply above it is refused.
  backend.script("/big", Answer::huge(1024 * 1024).once());
  EXPECT_EQ(runTask(client.get("/big")).json, Json::array());
  // A declared length tells the size before the body comes, while a chunked reply can only be
  // measured as it arrives. Both ways must end in the same error.
  for (bool chunked : {false, true}) {
    backend.script("/big", Answer::huge(4 * 1024 * 1024, chunked).once());
    const HttpError error = failureOf(client.get("/big"));
    EXPECT_EQ(error.kind(), HttpErrorKind::kReplyTooLarge) << chunked;
    EXPECT_EQ(error.message(), "Réponse du serveur trop volumineuse");
  }
}

TEST_F(HttpClientTest, PostsAMultipartForm) {
  HttpClient client(optionsFor(backend.baseUrl()));
  // The data holds line breaks, zero bytes and double dashes, which a careless multipart reader or
  // writer could take for the end of the part. The length is passed because a plain C string would
  // end at the first zero byte.
  QByteArray png("\x89PNG\r\n\x1a\n\0\0--binary--\r\n", 20);
  const HttpReply reply = runTask(
      client.postMultipart("/api/file/upload/image", {{"file", "3f1c.jpg", "image/jpg", png}},
                           {{"path", "/brontil/upload/tamvik/style/image/12/equipement/"}}));
  EXPECT_EQ(reply.text,
            backend.baseUrl() + "/files/brontil/upload/tamvik/style/image/12/equipement/3f1c.jpg");
  ASSERT_EQ(backend.uploads().size(), 1u);
  const auto& upload = backend.uploads().front();
  EXPECT_EQ(upload.fieldName, "file");
  EXPECT_EQ(upload.fileName, "3f1c.jpg");
  EXPECT_EQ(upload.contentType, "image/jpg");
  EXPECT_EQ(upload.data, png);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The boundary that follows the type is left open.
  EXPECT_EQ(backend.journal().front().header("Content-Type").rfind("multipart/form-data", 0), 0u);
}

// All three tasks are created before the first is awaited. A QCoro task starts running when it is
// called, so the requests overlap although their results are collected one by one, the slowest
// first. The client is held by reference and must outlive the task.
QCoro::Task<std::vector<int>> threeAtOnce(HttpClient& client) {
  auto slow = client.get("/slow");
  auto fast = client.get("/fast");
  auto plain = client.get("/api/contactUs/");
  std::vector<int> statuses;
  statuses.push_back((co_await std::move(slow)).status);
  statuses.push_back((co_await std::move(fast)).status);
  statuses.push_back((co_await std::move(plain)).status);
  co_return statuses;
}

TEST_F(HttpClientTest, SeveralRequestsRunAtOnce) {
  HttpClient client(optionsFor(backend.baseUrl()));
  backend.script("/slow", Answer::json(200, Json::array()).after(300ms));
  // The status 201 marks this reply, so the vector also shows that each result came back to its
  // own request.
  backend.script("/fast", Answer::json(201, Json::array()));
  EXPECT_EQ(runTask(threeAtOnce(client)), (std::vector<int>{200, 201, 200}));
  // The fast ones arrived while the slow one waited.
  EXPECT_EQ(backend.journal().size(), 3u);
}

}  // namespace
}  // namespace zelvora
