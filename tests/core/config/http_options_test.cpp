/*
 * Checks how HttpOptions::fromSettings picks each value: an environment variable wins over the
 * QSettings file, and a built-in default stands in for what is absent or unreadable. The fixture
 * clears the three variables for each test and restores them afterwards, so the environment of
 * whoever runs the tests cannot change a result. The settings file lies in a temporary directory.
 */
#include "core/config/http_options.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <optional>
#include <string>

namespace zelvora {
namespace {

using namespace std::chrono_literals;

// Sets or clears an environment variable for a scope.
class ScopedEnv {
 public:
  // An empty old_ means the variable was unset, which the destructor restores differently from one
  // set to an empty text. Only the pointer to the name is kept, so the name must outlive the
  // object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name).toStdString();
    if (value) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      qputenv(name_, QByteArray::fromStdString(*old_));
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class HttpOptionsTest : public ::testing::Test {
 protected:
  // Must stay ahead of settings, whose path is built from it.
  QTemporaryDir dir;
  QSettings settings{dir.filePath("zelvora.ini"), QSettings::IniFormat};
  ScopedEnv url{"ZELVORA_BACKEND_URL", nullptr};
  ScopedEnv connect{"ZELVORA_CONNECT_TIMEOUT_MS", nullptr};
  ScopedEnv receive{"ZELVORA_RECEIVE_TIMEOUT_MS", nullptr};
};

TEST_F(HttpOptionsTest, DefaultsPointAtLoopback) {
  const HttpOptions options = HttpOptions::fromSettings(settings);
  EXPECT_EQ(options.baseUrl.toString(), "http://127.0.0.1:8080");
  EXPECT_EQ(options.connectTimeout, 50000ms);
  EXPECT_EQ(options.receiveTimeout, 30000ms);
  EXPECT_EQ(options.sendTimeout, 50000ms);
  EXPECT_EQ(options.maxRedirects, 5);
  EXPECT_EQ(options.maxReplyBytes, 64 * 1024 * 1024);
  EXPECT_EQ(options.probeTimeout, 3000ms);
}

TEST_F(HttpOptionsTest, TheEnvironmentWinsOverTheSettings) {
  settings.setValue("backend/url", "http://127.0.0.2:9000/base");
  settings.setValue("backend/connectTimeoutMs", 1200);
  settings.setValue("backend/receiveTimeoutMs", "800");
  settings.setValue("backend/maxReplyBytes", 4096);
  HttpOptions options = HttpOptions::fromSettings(settings);
  EXPECT_EQ(options.baseUrl.toString(), "http://127.0.0.2:9000/base");
  EXPECT_EQ(options.connectTimeout, 1200ms);
  EXPECT_EQ(options.receiveTimeout, 800ms);
  EXPECT_EQ(options.maxReplyBytes, 4096);

  // These end before the fixture's own ScopedEnv members, so the variables are first cleared again
  // and then get their original values.
  ScopedEnv envUrl("ZELVORA_BACKEND_URL", "http://127.0.0.3:7000");
  ScopedEnv envConnect("ZELVORA_CONNECT_TIMEOUT_MS", "250");
  options = HttpOptions::fromSettings(settings);
  EXPECT_EQ(options.baseUrl.toString(), "http://127.0.0.3:7000");
  EXPECT_EQ(options.connectTimeout, 250ms);
  EXPECT_EQ(options.receiveTimeout, 800ms);
}

TEST_F(HttpOptionsTest, UnreadableValuesFallBackToTheDefaults) {
  for (const char* bad : {"ftp://127.0.0.1/", "127.0.0.1:8080", "http://", "not a url"}) {
    settings.setValue("backend/url", bad);
    EXPECT_EQ(HttpOptions::fromSettings(settings).baseUrl.toString(), "http://127.0.0.1:8080")
        << bad;
  }
  // Zero and negative numbers count as unreadable too, and "12ms" is not taken as 12.
  for (const char* bad : {"0", "-5", "soon", "12ms"}) {
    settings.setValue("backend/receiveTimeoutMs", bad);
    EXPECT_EQ(HttpOptions::fromSettings(settings).receiveTimeout, 30000ms) << bad;
  }
}

}  // namespace
}  // namespace zelvora
