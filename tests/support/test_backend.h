#pragma once

#include <QByteArray>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

class QTcpSocket;

namespace zelvora::test {

// One request as the backend received it.
struct RecordedRequest {
  std::string method;
  std::string path;      // decoded path
  std::string rawQuery;  // percent-encoded, as it came
  std::vector<std::pair<std::string, std::string>> headers;
  QByteArray body;

  // A header's value (name compared without case), empty when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
  // A query parameter, percent-decoded ('+' stays '+'); none when absent.
  std::optional<std::string> queryValue(std::string_view key) const;
  // The body read as JSON (discarded when it is not JSON).
  Json jsonBody() const;
};

// A picture received by the upload path.
struct Upload {
  std::string path;  // the "path" query parameter
  std::string fieldName;
  std::string fileName;
  std::string contentType;
  QByteArray data;
};

// How the backend answers one request of a path in place of the protocol's own answer.
struct Answer {
  enum class Mode {
    kProtocol,  // the protocol's own answer (with `delay`, a late answer)
    kReply,     // `status`, `contentType`, `headers` and `body` as given
    kChunked,   // the same sent with chunked transfer coding, no Content-Length
    kTrickle,   // the same, chunked, one byte of the body every `delay`
    kCutBody,   // announces body.size() + 1000 bytes, sends `body`, closes the connection
    kHang,      // reads the request and never answers
    kDrop,      // closes the connection without answering
  };

  Mode mode = Mode::kReply;
  int status = 200;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  QByteArray body;
  std::chrono::milliseconds delay{0};
  int times = -1;  // requests it serves; -1 for every one

  static Answer reply(int status, QByteArray body, std::string contentType = "application/json");
  static Answer json(int status, const Json& body);
  static Answer text(int status, QByteArray body);
  static Answer delayed(std::chrono::milliseconds delay);
  static Answer hang();
  static Answer drop();
  static Answer redirect(std::string location, int status = 302);
  // A 200 body of `size` bytes of a JSON list's text.
  static Answer huge(qint64 size, bool chunked = false);

  Answer& once() { return count(1); }
  Answer& count(int n) {
    times = n;
    return *this;
  }
  // The body one byte at a time, `interval` apart.
  Answer& trickle(std::chrono::milliseconds interval) {
    mode = Mode::kTrickle;
    delay = interval;
    return *this;
  }
  Answer& after(std::chrono::milliseconds d) {
    delay = d;
    return *this;
  }
};

// The backend of the application on 127.0.0.1, for end-to-end tests. It speaks the protocol
// the application uses:
//   POST /api/sync/<collection>?apiObjetId=..&structureId=..  (a JSON list of records; an
//        account's password changes the one the login takes; the reply holds the account's
//        records of that structure and those without a structure)
//   POST /api/auth/login?phoneOrEmail=..&password=..
//   POST /api/auth/create/user                               (a JSON account)
//   POST /api/file/upload/image?path=..                      (multipart, field "file")
//   GET  /api/contactUs/
// keeps a journal of every request, and answers as scripted per path. It never connects out.
class TestBackend {
 public:
  // The collections of the sync paths, as they stand in the paths.
  static const std::vector<std::string>& collections();

  TestBackend();
  ~TestBackend();
  TestBackend(const TestBackend&) = delete;
  TestBackend& operator=(const TestBackend&) = delete;

  // Listens on 127.0.0.1 with a port of the system's choice.
  bool start();
  // Closes the port and every connection; the stored data stay.
  void stop();
  // Forgets every record, account, upload, script and request and drops every connection;
  // keeps listening on the same port.
  void reset();
  bool isRunning() const;
  quint16 port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const;

  // Answers for a path (exact, without query), used in the order given; "*" is every path.
  void script(std::string path, Answer answer);
  void clearScripts();

  // Stored records of a collection ("clients", "equipements", ...), in the order stored.
  std::vector<Json> records(const std::string& collection) const;
  // Stores a record as a push would.
  void putRecord(const std::string& collection, Json record);
  // An account that the login path accepts with this password (matched on "phone" or "email").
  void addAccount(Json account, std::string password);
  void setContactUs(Json record);
  const std::vector<Upload>& uploads() const { return uploads_; }

  const std::vector<RecordedRequest>& journal() const { return journal_; }
  std::vector<RecordedRequest> requestsTo(std::string_view path) const;
  void clearJournal() { journal_.clear(); }

 private:
  class Server;
  struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    QByteArray body;
  };
  struct Account {
    Json record;
    std::string password;
  };
  using Store = std::vector<std::pair<std::string, Json>>;  // key "structureId/id"

  void handle(RecordedRequest request, QTcpSocket* socket);
  std::optional<Answer> takeScript(const std::string& path);
  Response protocol(const RecordedRequest& request);
  Response sync(const std::string& collection, const RecordedRequest& request);
  Response login(const RecordedRequest& request);
  Response createUser(const RecordedRequest& request);
  // Moves a pushed account's password to the login's accounts.
  void takePassword(Json& account);
  Response uploadImage(const RecordedRequest& request);
  Response contactUs() const;
  void store(const std::string& collection, Json record);
  // With `finish` false, a chunked answer stops after its headers.
  static void write(QTcpSocket* socket, const Response& response, const Answer& how,
                    bool finish = true);
  static void trickle(QTcpSocket* socket, const Response& response,
                      std::chrono::milliseconds interval);

  std::unique_ptr<Server> server_;
  quint16 port_ = 0;
  std::map<std::string, std::deque<Answer>> scripts_;
  std::map<std::string, Store> stores_;
  std::vector<Account> accounts_;
  std::optional<Json> contactUs_;
  std::vector<Upload> uploads_;
  std::vector<RecordedRequest> journal_;
  std::int64_t nextId_ = 9000000000;
};

}  // namespace zelvora::test
