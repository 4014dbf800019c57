/*
 * Builds the client options by starting from the defaults and replacing each one for which the
 * environment or the settings hold a usable value. Every value is checked on its own, so a bad one
 * costs only itself. maxRedirects is not read from either place and keeps its default.
 */
#include "core/config/http_options.h"

#include <QByteArray>
#include <QDebug>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace zelvora {
namespace {

// The environment first, then the settings; a null QString when neither has the value.
QString rawSetting(const char* env, const char* key, const QSettings& settings) {
  const QByteArray fromEnv = qgetenv(env);
  // A variable that is set but empty counts as absent, and the settings are asked next.
  if (!fromEnv.isEmpty()) return QString::fromUtf8(fromEnv);
  const QVariant value = settings.value(QLatin1String(key));
  if (!value.isValid()) return {};
  return value.toString();
}

template <typename Int>
Int positiveSetting(const char* env, const char* key, const QSettings& settings, Int fallback) {
  const QString text = rawSetting(env, key, settings).trimmed();
  // A missing value gives the fallback silently; only text that is present but unusable earns a
  // warning.
  if (text.isNull()) return fallback;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // " 3000 " reads as 3000 after trimming, while "0", "-5" and "10s" all give the fallback. The
  // warning names the settings key, even when the text came from the environment, and leaves the
  // text out.
  if (!ok || value <= 0) {
    qWarning().noquote() << "HttpOptions: ignoring" << key << "(not a positive number)";
    return fallback;
  }
  // Both callers use std::int64_t, so the cast loses nothing; a narrower Int would need a range
  // check first.
  return static_cast<Int>(value);
}

std::chrono::milliseconds msSetting(const char* env, const char* key, const QSettings& settings,
                                    std::chrono::milliseconds fallback) {
  return std::chrono::milliseconds(
      positiveSetting<std::int64_t>(env, key, settings, fallback.count()));
}

}  // namespace

HttpOptions HttpOptions::fromSettings(const QSettings& settings) {
  HttpOptions options;
  const QString url = rawSetting("ZELVORA_BACKEND_URL", "backend/url", settings).trimmed();
  if (!url.isNull()) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // The scheme test also catches an address written without one: "localhost:8080" parses with
    // "localhost" as its scheme, so the default stays.
    if (parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty()) {
      options.baseUrl = parsed;
    } else {
      qWarning().noquote() << "HttpOptions: ignoring backend/url (not an http URL)";
    }
  }
  options.connectTimeout = msSetting("ZELVORA_CONNECT_TIMEOUT_MS", "backend/connectTimeoutMs",
                                     settings, options.connectTimeout);
  options.receiveTimeout = msSetting("ZELVORA_RECEIVE_TIMEOUT_MS", "backend/receiveTimeoutMs",
                                     settings, options.receiveTimeout);
  options.sendTimeout =
      msSetting("ZELVORA_SEND_TIMEOUT_MS", "backend/sendTimeoutMs", settings, options.sendTimeout);
  options.requestTimeout = msSetting("ZELVORA_REQUEST_TIMEOUT_MS", "backend/requestTimeoutMs",
                                     settings, options.requestTimeout);
  options.maxReplyBytes = positiveSetting<std::int64_t>(
      "ZELVORA_MAX_REPLY_BYTES", "backend/maxReplyBytes", settings, options.maxReplyBytes);
  options.probeTimeout = msSetting("ZELVORA_PROBE_TIMEOUT_MS", "backend/probeTimeoutMs", settings,
                                   options.probeTimeout);
  return options;
}

HttpOptions HttpOptions::fromSettings() {
  // QSettings without arguments finds its store by the organisation and application names set on
  // QCoreApplication, so these have to be set before the first call.
  const QSettings settings;
  return fromSettings(settings);
}

}  // namespace zelvora
