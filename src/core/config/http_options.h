#pragma once

#include <QUrl>
#include <chrono>
#include <cstdint>

class QSettings;

namespace zelvora {

// Base options shared by the main and the quiet HTTP client.
//
// Each value comes from an environment variable, else the QSettings key, else the default:
//   base URL          ZELVORA_BACKEND_URL          backend/url              http://127.0.0.1:8080
//   connect time-out  ZELVORA_CONNECT_TIMEOUT_MS   backend/connectTimeoutMs 50000
//   receive time-out  ZELVORA_RECEIVE_TIMEOUT_MS   backend/receiveTimeoutMs 30000
//   send time-out     ZELVORA_SEND_TIMEOUT_MS      backend/sendTimeoutMs    50000
//   request time-out  ZELVORA_REQUEST_TIMEOUT_MS   backend/requestTimeoutMs 180000
//   reply size cap    ZELVORA_MAX_REPLY_BYTES      backend/maxReplyBytes    64 MiB
//   probe time-out    ZELVORA_PROBE_TIMEOUT_MS     backend/probeTimeoutMs   3000
// A value that cannot be read (not an http(s) URL, not a positive number) gives the default.
struct HttpOptions {
  static constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8080";

  QUrl baseUrl{QString::fromLatin1(kDefaultBaseUrl)};
  // Until the first byte of the request is written or of the reply is read.
  std::chrono::milliseconds connectTimeout{50000};
  // Longest silence while waiting for the reply, reset by every byte received.
  std::chrono::milliseconds receiveTimeout{30000};
  // Longest silence while the request body is written, reset by every chunk sent.
  std::chrono::milliseconds sendTimeout{50000};
  // Longest a whole request may take, redirects included, however steadily bytes arrive.
  std::chrono::milliseconds requestTimeout{180000};
  int maxRedirects = 5;
  // A reply body above this size fails the request instead of filling memory.
  std::int64_t maxReplyBytes = std::int64_t{64} * 1024 * 1024;
  // How long the connectivity probe waits for the backend's port.
  std::chrono::milliseconds probeTimeout{3000};

  // Reads the options from the environment and the given settings.
  static HttpOptions fromSettings(const QSettings& settings);
  // Same with the application's own settings.
  static HttpOptions fromSettings();
};

}  // namespace zelvora
