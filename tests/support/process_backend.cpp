#include "support/process_backend.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/config/http_clients.h"
#include "core/config/http_interceptor.h"
#include "core/service_locator.h"
#include "support/run_task.h"

namespace zelvora::test {
namespace {

// Counts the requests of one client from their start to their end. Placed first in the
// client's chain, it sees every request, success or failure, and changes none.
class InFlightCount final : public HttpInterceptor {
 public:
  explicit InFlightCount(int& count) : count_(count) {}
  void onRequest(const HttpRequest&) override { ++count_; }
  QCoro::Task<HttpReply> onResponse(HttpRequest, HttpReply reply) override {
    --count_;
    co_return reply;
  }
  QCoro::Task<HttpReply> onError(HttpClient&, HttpRequest, HttpError error) override {
    --count_;
    throw error;
    co_return HttpReply{};
  }

 private:
  int& count_;
};

int inFlight = 0;

void turnEventLoop() {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(10), &loop, &QEventLoop::quit);
  loop.exec();
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace

TestBackend& processBackend() {
  static TestBackend* backend = [] {
    auto* made = new TestBackend;  // never deleted: the clients keep its address
    if (!made->start()) std::abort();
    // Read once by the clients, then put back: the environment would outrank the settings
    // of every other client a test makes.
    const std::pair<const char*, std::string> values[] = {
        {"ZELVORA_BACKEND_URL", made->baseUrl()},
        // A slow answer is not lost; a test of a missing answer still ends in good time.
        {"ZELVORA_CONNECT_TIMEOUT_MS", "20000"},
        {"ZELVORA_SEND_TIMEOUT_MS", "20000"},
        {"ZELVORA_RECEIVE_TIMEOUT_MS", "10000"},
    };
    std::vector<std::optional<std::string>> before;
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      before.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name, value.c_str(), 1);
    }
    HttpClients::mainClient().addInterceptor(std::make_shared<InFlightCount>(inFlight));
    HttpClients::quietClient().addInterceptor(std::make_shared<InFlightCount>(inFlight));
    for (std::size_t i = 0; i < std::size(values); ++i) {
      if (before[i]) {
        setenv(values[i].first, before[i]->c_str(), 1);
      } else {
        unsetenv(values[i].first);
      }
    }
    return made;
  }();
  return *backend;
}

void endTest() {
  TestBackend& backend = processBackend();
  backend.reset();
  const auto limit = std::chrono::steady_clock::now() + kEventCeiling;
  do {
    turnEventLoop();
  } while (inFlight > 0 && std::chrono::steady_clock::now() < limit);
  ServiceLocator::instance().clear();
  turnEventLoop();
  backend.reset();
}

}  // namespace zelvora::test
