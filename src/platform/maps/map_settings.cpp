/*
 * Fills the map's settings by applying one rule to each value: the environment first, then the
 * stored settings, then a built-in fallback.
 */
#include "platform/maps/map_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

namespace zelvora {
namespace {

QString setting(const char* env, const char* key, const QString& fallback) {
  // An empty variable counts as unset, and so does an empty stored value below.
  const QByteArray fromEnv = qgetenv(env);
  if (!fromEnv.isEmpty()) return QString::fromUtf8(fromEnv);
  // Opened under the application's organization and name, so these must be set before the first
  // call.
  const QSettings settings;
  const QString value = settings.value(QString::fromLatin1(key)).toString();
  return value.isEmpty() ? fallback : value;
}

}  // namespace

MapSettings MapSettings::current() {
  MapSettings s;
  s.tileUrl = setting("ZELVORA_MAP_TILE_URL", "maps/tileUrl",
                      QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
  s.geocodingUrl = setting("ZELVORA_MAP_GEOCODING_URL", "maps/geocodingUrl",
                           QStringLiteral("https://nominatim.openstreetmap.org"));
  const QString version = QCoreApplication::applicationVersion();
  // An application without a version is sent as "Zelvora/1".
  s.userAgent = setting("ZELVORA_MAP_USER_AGENT", "maps/userAgent",
                        QStringLiteral("Zelvora/") + (version.isEmpty() ? QStringLiteral("1") : version));
  s.cacheDir = setting(
      "ZELVORA_MAP_CACHE_DIR", "maps/cacheDir",
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles"));
  return s;
}

}  // namespace zelvora
