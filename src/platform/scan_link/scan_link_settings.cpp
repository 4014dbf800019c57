/*
 * Resolves the barcode link's settings key by key, from the environment first, then the stored
 * settings, with the struct's initial values as the last resort. Every key goes through one text
 * lookup, and numbers add a parse and a range check. Nothing is cached, so each call reads afresh.
 */
#include "platform/scan_link/scan_link_settings.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

namespace zelvora {
namespace {

QString rawSetting(const char* env, const char* key, const QSettings& settings) {
  const QByteArray fromEnv = qgetenv(env);
  // An empty variable counts as unset, but one holding only spaces still wins over the stored
  // value and gives an empty text.
  if (!fromEnv.isEmpty()) return QString::fromUtf8(fromEnv).trimmed();
  const QVariant value = settings.value(QLatin1String(key));
  return value.isValid() ? value.toString().trimmed() : QString();
}

// A whole number within [low, high], else `fallback`.
qlonglong boundedSetting(const char* env, const char* key, const QSettings& settings,
                         qlonglong low, qlonglong high, qlonglong fallback) {
  const QString text = rawSetting(env, key, settings);
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // Empty text fails the parse, so an unset key also ends in the fallback; port "70000" parses but
  // exceeds 65535 and gives 5002.
  return ok && value >= low && value <= high ? value : fallback;
}

}  // namespace

ScanLinkSettings ScanLinkSettings::fromSettings(const QSettings& settings) {
  ScanLinkSettings s;
  const QString enabled = rawSetting("ZELVORA_SCAN_LINK", "scanLink/enabled", settings).toLower();
  s.enabled = !(enabled == "0" || enabled == "false" || enabled == "off" || enabled == "no");
  s.interfaceName = rawSetting("ZELVORA_SCAN_LINK_INTERFACE", "scanLink/interface", settings);
  s.address = rawSetting("ZELVORA_SCAN_LINK_ADDRESS", "scanLink/address", settings);
  s.port = static_cast<quint16>(
      boundedSetting("ZELVORA_SCAN_LINK_PORT", "scanLink/port", settings, 1, 65535, s.port));
  s.probeTimeout = std::chrono::milliseconds(
      boundedSetting("ZELVORA_SCAN_LINK_PROBE_TIMEOUT_MS", "scanLink/probeTimeoutMs", settings, 1,
                     60000, s.probeTimeout.count()));
  return s;
}

ScanLinkSettings ScanLinkSettings::current() {
  // A default QSettings finds its storage by the organization and application names, so those must
  // be set beforehand.
  const QSettings settings;
  return fromSettings(settings);
}

}  // namespace zelvora
