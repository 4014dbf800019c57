#pragma once

#include <QString>

namespace zelvora {

// Where the map picker gets its tiles and place names. Each comes from an
// environment variable, else a setting, else the public OpenStreetMap
// services:
//   tileUrl       ZELVORA_MAP_TILE_URL / maps/tileUrl, with {z}, {x} and {y}
//   geocodingUrl  ZELVORA_MAP_GEOCODING_URL / maps/geocodingUrl (…/search, …/reverse)
//   userAgent     ZELVORA_MAP_USER_AGENT / maps/userAgent
//   cacheDir      ZELVORA_MAP_CACHE_DIR / maps/cacheDir, default the cache location's "tiles"
struct MapSettings {
  QString tileUrl;
  QString geocodingUrl;
  QString userAgent;
  QString cacheDir;

  static MapSettings current();
};

}  // namespace zelvora
