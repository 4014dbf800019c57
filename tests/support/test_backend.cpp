/*
 * Plays an HTTP backend inside the test process. Qt parses each request; handleRequest() copies it
 * into a RecordedRequest and handle() journals it, takes a scripted Answer or asks protocol() for
 * one, and writes the raw response to the socket. The protocol handlers share the in-memory
 * stores, accounts and id counter, so what one request pushes the next can read. Late, trickled
 * and dropped answers are queued on the socket's event loop, so a test has to keep that loop
 * running to see them.
 */
#include "support/test_backend.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cctype>

namespace zelvora::test {
namespace {

// The size check comes first: this form of std::equal reads as many characters from b as a has.
bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char can hold for bytes
           // above 127.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A method outside the list becomes "OTHER", which matches no route in protocol() and so ends in
// its 404.
std::string methodName(QHttpServerRequest::Method method) {
  switch (method) {
    case QHttpServerRequest::Method::Get:
      return "GET";
    case QHttpServerRequest::Method::Put:
      return "PUT";
    case QHttpServerRequest::Method::Delete:
      return "DELETE";
    case QHttpServerRequest::Method::Post:
      return "POST";
    case QHttpServerRequest::Method::Head:
      return "HEAD";
    case QHttpServerRequest::Method::Options:
      return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
      return "PATCH";
    default:
      return "OTHER";
  }
}

// The number alone decides the meaning for a client; a status not listed, say 418, goes out as
// "HTTP/1.1 418 Status".
const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// A JSON scalar as the text a query parameter would hold.
std::string textOf(const Json& record, const char* key) {
  // A missing key and a JSON null both read as "null", while the number 7 and the string "7" both
  // read as "7", so ids compare equal whichever way a client writes them.
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) return "null";
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

Json message(const std::string& text) { return Json{{"message", text}}; }

// One section of a multipart body. A field whose header is absent stays empty; data holds the
// bytes untouched.
struct Part {
  std::string name;
  std::string fileName;
  std::string contentType;
  QByteArray data;
};

// Reads a quoted parameter: from form-data; name="file"; filename="a.png" the key "filename" gives
// a.png. A missing key gives an empty string, and a value with no closing quote runs to the end of
// the header.
std::string dispositionValue(const QByteArray& header, const QByteArray& key) {
  const QByteArray marker = key + "=\"";
  qsizetype at = 0;
  // "name=" must not match the tail of "filename=".
  while ((at = header.indexOf(marker, at)) >= 0) {
    // A match counts only at the start or after a space or semicolon. In filename="a"; name="f"
    // the first name=" follows an "e", so the search moves on to the second.
    if (at == 0 || header[at - 1] == ' ' || header[at - 1] == ';') break;
    at += marker.size();
  }
  if (at < 0) return {};
  const qsizetype start = at + marker.size();
  const qsizetype end = header.indexOf('"', start);
  return header.mid(start, end < 0 ? -1 : end - start).toStdString();
}

// Returns the sections in body order. Without a boundary the list is empty; a section that is not
// ended by a further delimiter is left out, and those before it are kept.
std::vector<Part> parseMultipart(const QByteArray& body, const std::string& contentType) {
  std::vector<Part> parts;
  const auto at = contentType.find("boundary=");
  if (at == std::string::npos) return parts;
  std::string boundary = contentType.substr(at + 9);
  // Drops parameters that follow the boundary; with no semicolon find() gives npos and the whole
  // rest is kept.
  boundary = boundary.substr(0, boundary.find(';'));
  if (boundary.size() >= 2 && boundary.front() == '"')
    boundary = boundary.substr(1, boundary.size() - 2);
  const QByteArray delimiter = "--" + QByteArray::fromStdString(boundary);
  qsizetype pos = body.indexOf(delimiter);
  // At the top of each pass pos stands on the first dash of a delimiter.
  while (pos >= 0) {
    pos += delimiter.size();
    // Two dashes right after a delimiter mark the end of the whole body.
    if (body.mid(pos, 2) == "--") break;
    pos += 2;  // CRLF
    const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
    if (headerEnd < 0) break;
    // The line break before a delimiter belongs to the delimiter, so it is part of the search and
    // stays out of the data. Starting right after the blank line lets an empty section match at
    // once.
    const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
    if (next < 0) break;
    Part part;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    for (const QByteArray& line : body.mid(pos, headerEnd - pos).split('\n')) {
      const QByteArray trimmed = line.trimmed();
      const qsizetype colon = trimmed.indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = trimmed.left(colon).trimmed().toLower();
      const QByteArray value = trimmed.mid(colon + 1).trimmed();
      if (name == "content-disposition") {
        part.name = dispositionValue(value, "name");
        part.fileName = dispositionValue(value, "filename");
      } else if (name == "content-type") {
        part.contentType = value.toStdString();
      }
    }
    // With headerEnd at 60 and next at 164, the data are the 100 bytes from 64 on.
    part.data = body.mid(headerEnd + 4, next - headerEnd - 4);
    parts.push_back(std::move(part));
    // Steps over the line break so that pos is on the delimiter again, as the loop expects.
    pos = next + 2;
  }
  return parts;
}

}  // namespace

// --- RecordedRequest

std::string RecordedRequest::header(std::string_view name) const {
  // When a header is repeated, the first one received wins.
  for (const auto& [key, value] : headers) {
    if (sameText(key, name)) return value;
  }
  return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& pair) { return sameText(pair.first, name); });
}

// The first matching key wins. A key with no "=" or with nothing after it gives an empty string,
// which differs from nullopt for an absent key.
std::optional<std::string> RecordedRequest::queryValue(std::string_view key) const {
  // The split works on the encoded text, so a %26 inside a value does not cut it in two; decoding
  // comes after.
  for (const QByteArray& item : QByteArray::fromStdString(rawQuery).split('&')) {
    const qsizetype eq = item.indexOf('=');
    const QByteArray rawKey = eq < 0 ? item : item.left(eq);
    if (QUrl::fromPercentEncoding(rawKey).toStdString() != key) continue;
    return QUrl::fromPercentEncoding(eq < 0 ? QByteArray() : item.mid(eq + 1)).toStdString();
  }
  return std::nullopt;
}

Json RecordedRequest::jsonBody() const {
  // The last argument turns exceptions off: a malformed body gives a discarded value, which is
  // neither array nor object, so the handlers' type checks answer 400.
  return Json::parse(body.cbegin(), body.cend(), nullptr, false);
}

// --- Answer

Answer Answer::reply(int status, QByteArray body, std::string contentType) {
  // The mode keeps its default, kReply, so handle() sends these values and does not run
  // protocol().
  Answer answer;
  answer.status = status;
  answer.body = std::move(body);
  answer.contentType = std::move(contentType);
  return answer;
}

Answer Answer::json(int status, const Json& body) {
  return reply(status, QByteArray::fromStdString(body.dump()));
}

Answer Answer::text(int status, QByteArray body) {
  return reply(status, std::move(body), "text/plain; charset=utf-8");
}

// The request still takes full effect on the stored data; with a zero delay this is also what
// handle() uses for an unscripted path.
Answer Answer::delayed(std::chrono::milliseconds delay) {
  Answer answer;
  answer.mode = Mode::kProtocol;
  answer.delay = delay;
  return answer;
}

Answer Answer::hang() {
  Answer answer;
  answer.mode = Mode::kHang;
  return answer;
}

Answer Answer::drop() {
  Answer answer;
  answer.mode = Mode::kDrop;
  return answer;
}

Answer Answer::redirect(std::string location, int status) {
  // The empty content type makes write() leave the Content-Type header out.
  Answer answer = reply(status, {}, "");
  answer.headers.emplace_back("Location", std::move(location));
  return answer;
}

Answer Answer::huge(qint64 size, bool chunked) {
  // Blanks between two brackets are valid JSON for an empty list, so the text has the wanted size
  // yet parses. Below 2 bytes there is no room for both brackets.
  QByteArray body(size, ' ');
  if (size >= 2) {
    body[0] = '[';
    body[size - 1] = ']';
  }
  Answer answer = reply(200, std::move(body));
  if (chunked) answer.mode = Mode::kChunked;
  return answer;
}

// --- Server

class TestBackend::Server final : public QAbstractHttpServer {
 public:
  // Keeps only a reference, so the backend has to outlive its server; it does, as it owns it.
  explicit Server(TestBackend& owner) : owner_(owner) {}

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path().toStdString();
    // Keeps the percent-escapes, which queryValue() needs to tell separators from escaped
    // characters.
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded).toStdString();
    for (const auto& [name, value] : request.headers()) {
      recorded.headers.emplace_back(name.toStdString(), value.toStdString());
    }
    recorded.body = request.body();
    owner_.handle(std::move(recorded), socket);
    // True tells Qt that the request is taken care of, even when the answer comes later or not at
    // all.
    return true;
  }
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 private:
  TestBackend& owner_;
};

// --- TestBackend

const std::vector<std::string>& TestBackend::collections() {
  // Built on the first call and kept, so the returned reference stays valid. sync() answers 404
  // for a name that is not here.
  static const std::vector<std::string> names = {
      "structures",     "user_accounts", "clients",   "fourniseurs",
      "presences",      "taches",        "notes",     "notification_messages",
      "categories",     "catalogues",    "commandes", "factures",
      "depenses",       "equipements",   "services",  "devis",
      "document_liees", "mesures",       "siteconfig"};
  return names;
}

// Defined here and not in the header because unique_ptr needs the complete Server type.
TestBackend::TestBackend() = default;

// server_ is declared before the data and would be destroyed after them; stopping first ends the
// server while the data it reaches through handle() still exist.
TestBackend::~TestBackend() { stop(); }

// Starting again replaces the running server and may change the port, but leaves the stored data
// alone. listen() gives 0 on failure, and then no server is kept.
bool TestBackend::start() {
  stop();
  server_ = std::make_unique<Server>(*this);
  port_ = server_->listen(QHostAddress(QHostAddress::LocalHost), 0);
  if (port_ == 0) server_.reset();
  return port_ != 0;
}

void TestBackend::stop() {
  server_.reset();
  port_ = 0;
}

void TestBackend::reset() {
  // Saved first, because stop() sets port_ to 0. nextId_ is not reset, so ids handed out later do
  // not repeat earlier ones.
  const quint16 port = port_;
  stop();
  scripts_.clear();
  stores_.clear();
  accounts_.clear();
  contactUs_.reset();
  uploads_.clear();
  journal_.clear();
  if (port == 0) return;
  server_ = std::make_unique<Server>(*this);
  // Asking for the same number keeps base URLs already given to clients valid; if it cannot be
  // taken, isRunning() turns false.
  port_ = server_->listen(QHostAddress(QHostAddress::LocalHost), port);
  if (port_ == 0) server_.reset();
}

bool TestBackend::isRunning() const { return server_ != nullptr; }

std::string TestBackend::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestBackend::script(std::string path, Answer answer) {
  scripts_[std::move(path)].push_back(std::move(answer));
}

void TestBackend::clearScripts() { scripts_.clear(); }

// The exact path is tried before "*", so a general script serves only requests that have none of
// their own left.
std::optional<Answer> TestBackend::takeScript(const std::string& path) {
  for (const std::string& key : {path, std::string("*")}) {
    auto it = scripts_.find(key);
    // A used-up queue stays in the map, so being found does not mean it holds an answer.
    if (it == scripts_.end() || it->second.empty()) continue;
    Answer answer = it->second.front();
    // With times at 2 the first request lowers it to 1 and the second to 0, which removes the
    // answer. At -1 it is not lowered and stays in front, so answers queued behind it are not
    // reached.
    if (it->second.front().times > 0 && --it->second.front().times == 0) {
      it->second.pop_front();
    }
    return answer;
  }
  return std::nullopt;
}

std::vector<Json> TestBackend::records(const std::string& collection) const {
  std::vector<Json> out;
  if (const auto it = stores_.find(collection); it != stores_.end()) {
    for (const auto& [key, record] : it->second) out.push_back(record);
  }
  return out;
}

void TestBackend::putRecord(const std::string& collection, Json record) {
  store(collection, std::move(record));
}

void TestBackend::addAccount(Json account, std::string password) {
  accounts_.push_back({std::move(account), std::move(password)});
}

void TestBackend::setContactUs(Json record) { contactUs_ = std::move(record); }

std::vector<RecordedRequest> TestBackend::requestsTo(std::string_view path) const {
  std::vector<RecordedRequest> out;
  for (const auto& request : journal_) {
    if (request.path == path) out.push_back(request);
  }
  return out;
}

void TestBackend::handle(RecordedRequest request, QTcpSocket* socket) {
  // Recorded before an answer is chosen, so hung and dropped requests show up in the journal too.
  journal_.push_back(request);
  Answer how = takeScript(request.path).value_or(Answer::delayed(std::chrono::milliseconds(0)));
  switch (how.mode) {
    case Answer::Mode::kHang:
      return;
    case Answer::Mode::kDrop:
      // Queued so that the socket is not closed while Qt is still inside the handler for it.
      QMetaObject::invokeMethod(
          socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
      return;
    default:
      break;
  }
  Response response;
  // Runs before any delay: a pushed record is stored at once even if its answer is late.
  if (how.mode == Answer::Mode::kProtocol) {
    response = protocol(request);
  } else {
    response = {how.status, how.contentType, how.headers, how.body};
  }
  // Checked before the delay, since here how.delay is the gap between bytes and not a wait before
  // the answer.
  if (how.mode == Answer::Mode::kTrickle) {
    trickle(socket, response, how.delay);
    return;
  }
  if (how.delay.count() <= 0) {
    write(socket, response, how);
    return;
  }
  QPointer<QTcpSocket> target(socket);
  // The lambda holds copies because the locals are gone when it fires. With the socket as context,
  // the timer's call is dropped if the socket is destroyed first.
  QTimer::singleShot(how.delay, socket, [target, response, how] {
    if (target) write(target, response, how);
  });
}

void TestBackend::write(QTcpSocket* socket, const Response& response, const Answer& how,
                        bool finish) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                    reasonPhrase(response.status) + "\r\n";
  if (!response.contentType.empty()) {
    head += "Content-Type: " + QByteArray::fromStdString(response.contentType) + "\r\n";
  }
  for (const auto& [name, value] : response.headers) {
    head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
  }
  // With finish false only the head goes out, and the caller sends the chunks and the terminator.
  if (how.mode == Answer::Mode::kChunked) {
    socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
    if (!finish) return;
    constexpr qsizetype kChunk = 64 * 1024;
    // Each chunk is preceded by its size in hexadecimal: a body of 100000 bytes goes out as chunks
    // of 10000 and 86a0, that is 65536 and 34464 bytes.
    for (qsizetype at = 0; at < response.body.size(); at += kChunk) {
      const QByteArray chunk = response.body.mid(at, kChunk);
      socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    }
    socket->write("0\r\n\r\n");
    return;
  }
  // For a cut body of 20 bytes the header says 1020, so the client is still waiting for the rest
  // when the connection closes.
  const qsizetype announced =
      response.body.size() + (how.mode == Answer::Mode::kCutBody ? 1000 : 0);
  socket->write(head + "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n" +
                response.body);
  // disconnectFromHost() sends what is already written before it closes; abort() would throw it
  // away.
  if (how.mode == Answer::Mode::kCutBody) socket->disconnectFromHost();
}

void TestBackend::trickle(QTcpSocket* socket, const Response& response,
                          std::chrono::milliseconds interval) {
  Answer head;
  head.mode = Answer::Mode::kChunked;
  write(socket, Response{response.status, response.contentType, response.headers, {}}, head,
        /*finish=*/false);
  QPointer<QTcpSocket> target(socket);
  // Runs one step past the body to send the zero-length chunk that ends it. All timers are set now
  // with growing delays: for "[]" at 10 ms, the brackets leave at 10 and 20 ms and the end at 30.
  for (qsizetype i = 0; i <= response.body.size(); ++i) {
    const QByteArray chunk = i < response.body.size() ? "1\r\n" + response.body.mid(i, 1) + "\r\n"
                                                      : QByteArray("0\r\n\r\n");
    QTimer::singleShot(interval * (i + 1), socket, [target, chunk] {
      if (target) target->write(chunk);
    });
  }
}

TestBackend::Response TestBackend::protocol(const RecordedRequest& request) {
  static const std::string kSync = "/api/sync/";
  // rfind() from position 0 is a prefix test; what follows the prefix is the collection, so
  // /api/sync/clients gives "clients".
  if (request.method == "POST" && request.path.rfind(kSync, 0) == 0) {
    return sync(request.path.substr(kSync.size()), request);
  }
  if (request.method == "POST" && request.path == "/api/auth/login") return login(request);
  if (request.method == "POST" && request.path == "/api/auth/create/user") {
    return createUser(request);
  }
  if (request.method == "POST" && request.path == "/api/file/upload/image") {
    return uploadImage(request);
  }
  if (request.method == "GET" &&
      (request.path == "/api/contactUs/" || request.path == "/api/contactUs")) {
    return contactUs();
  }
  // Also reached by a known path called with another method.
  return {404, "application/json", {}, QByteArray::fromStdString(message("Introuvable").dump())};
}

// Adds or replaces. The key joins structure and id, as in "3/7", or "null/7" without a structure,
// so one id in two structures makes two records.
void TestBackend::store(const std::string& collection, Json record) {
  if (!record.contains("id") || record["id"].is_null()) record["id"] = nextId_++;
  const std::string key = textOf(record, "structureId") + "/" + textOf(record, "id");
  Store& records = stores_[collection];
  // A vector searched in order keeps records as first stored; a replaced one keeps its place.
  const auto it = std::find_if(records.begin(), records.end(),
                               [&](const auto& entry) { return entry.first == key; });
  if (it != records.end()) {
    it->second = std::move(record);
  } else {
    records.emplace_back(key, std::move(record));
  }
}

TestBackend::Response TestBackend::sync(const std::string& collection,
                                        const RecordedRequest& request) {
  const auto bad = [](const std::string& text) {
    return Response{400, "application/json", {}, QByteArray::fromStdString(message(text).dump())};
  };
  const auto& names = collections();
  if (std::find(names.begin(), names.end(), collection) == names.end()) {
    return {404, "application/json", {}, QByteArray::fromStdString(message("Introuvable").dump())};
  }
  const Json list = request.jsonBody();
  if (!list.is_array()) return bad("Le corps doit être une liste");
  // The whole list is checked before anything is stored, so a bad entry leaves the collection
  // unchanged.
  for (const Json& record : list) {
    if (!record.is_object()) return bad("Enregistrement illisible");
  }
  for (Json record : list) {
    // A password that comes with an account replaces the one the login checks;
    // like any backend, this one never gives it back.
    if (collection == "user_accounts") takePassword(record);
    store(collection, std::move(record));
  }

  // A filter left out of the query lets every record through. The reply is read after the push, so
  // it includes the records just sent that pass the filters.
  const auto apiObjetId = request.queryValue("apiObjetId");
  const auto structureId = request.queryValue("structureId");
  Json reply = Json::array();
  for (const auto& [key, record] : stores_[collection]) {
    if (apiObjetId && textOf(record, "apiObjetId") != *apiObjetId) continue;
    // A record written without a structure is the account's in every one.
    const std::string structure = textOf(record, "structureId");
    // The structures collection is exempt from the structure filter.
    if (structureId && collection != "structures" && structure != "null" &&
        structure != *structureId) {
      continue;
    }
    reply.push_back(record);
  }
  return {200, "application/json", {}, QByteArray::fromStdString(reply.dump())};
}

// An empty or non-text password is removed from the record but does not change the login. Must run
// before store(), which would otherwise keep the password.
void TestBackend::takePassword(Json& account) {
  const auto password = account.find("password");
  if (password == account.end()) return;
  if (password->is_string() && !password->get<std::string>().empty()) {
    const std::string id = textOf(account, "id");
    const auto known = std::find_if(accounts_.begin(), accounts_.end(),
                                    [&](const Account& a) { return textOf(a.record, "id") == id; });
    // Only the password changes for a known id; an unknown one becomes a new login account.
    if (known != accounts_.end()) {
      known->password = password->get<std::string>();
    } else {
      Json record = account;
      record.erase("password");
      accounts_.push_back({std::move(record), password->get<std::string>()});
    }
  }
  // Comes last because the iterator is read above; the earlier erase worked on a copy and left it
  // valid.
  account.erase(password);
}

TestBackend::Response TestBackend::login(const RecordedRequest& request) {
  const auto who = request.queryValue("phoneOrEmail");
  const auto password = request.queryValue("password");
  if (!who || !password) {
    return {400,
            "application/json",
            {},
            QByteArray::fromStdString(message("Paramètres manquants").dump())};
  }
  for (const auto& account : accounts_) {
    // contains() is asked first because textOf() turns a missing field into "null", which would
    // match that very word as a login.
    const bool named =
        (account.record.contains("phone") && textOf(account.record, "phone") == *who) ||
        (account.record.contains("email") && textOf(account.record, "email") == *who);
    // A wrong password does not end the search, so accounts that share a phone or email are each
    // tried.
    if (named && account.password == *password) {
      return {200, "application/json", {}, QByteArray::fromStdString(account.record.dump())};
    }
  }
  return {401,
          "application/json",
          {},
          QByteArray::fromStdString(message("Identifiant ou mot de passe incorrect").dump())};
}

TestBackend::Response TestBackend::createUser(const RecordedRequest& request) {
  Json account = request.jsonBody();
  if (!account.is_object()) {
    return {
        400, "application/json", {}, QByteArray::fromStdString(message("Compte illisible").dump())};
  }
  // Set here although store() can do it: store() gets a copy, and the login account and the reply
  // need the same id.
  if (!account.contains("id") || account["id"].is_null()) account["id"] = nextId_++;
  store("user_accounts", account);
  const auto password = account.find("password");
  addAccount(account, password != account.end() && password->is_string()
                          ? password->get<std::string>()
                          : std::string());
  return {200, "application/json", {}, QByteArray::fromStdString(account.dump())};
}

TestBackend::Response TestBackend::uploadImage(const RecordedRequest& request) {
  const auto path = request.queryValue("path");
  const auto bad = [](const std::string& text) {
    return Response{400, "application/json", {}, QByteArray::fromStdString(message(text).dump())};
  };
  if (!path) return bad("Paramètre path manquant");
  // The first part named "file" is taken and the others are ignored.
  for (auto& part : parseMultipart(request.body, request.header("Content-Type"))) {
    if (part.name != "file") continue;
    // The pieces are joined without separators, so the path brings its own slashes: "/clients/"
    // and "a.png" end in /files/clients/a.png.
    const std::string url = baseUrl() + "/files" + *path + part.fileName;
    uploads_.push_back({*path, part.name, part.fileName, part.contentType, std::move(part.data)});
    return {200, "text/plain; charset=utf-8", {}, QByteArray::fromStdString(url)};
  }
  return bad("Fichier manquant");
}

TestBackend::Response TestBackend::contactUs() const {
  // With nothing set, the answer is a minimal record and not an error.
  const Json record = contactUs_.value_or(Json{{"id", 1}});
  return {200, "application/json", {}, QByteArray::fromStdString(record.dump())};
}

}  // namespace zelvora::test
