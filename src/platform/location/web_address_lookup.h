#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "platform/location/address_lookup.h"

class QSettings;

namespace zelvora {

class WebSession;

// Address lookup over a web reverse-geocoding service: GET <url>?format=jsonv2
// &lat=..&lon=.., whose reply holds an "address" object ("road", "suburb",
// "city" or "town", "country", "village", "state_district").
class WebAddressLookup final : public AddressLookup {
 public:
  // ZELVORA_GEOCODING_URL, else the setting "location/geocodingUrl", else
  // kDefaultUrl.
  static constexpr const char* kDefaultUrl = "https://nominatim.openstreetmap.org/reverse";
  static QUrl urlFromSettings(const QSettings& settings);
  static QUrl urlFromSettings();

  explicit WebAddressLookup(QUrl url);
  ~WebAddressLookup() override;

  QCoro::Task<std::optional<PlaceAddress>> lookup(double latitude, double longitude) override;

 private:
  QUrl url_;
  std::unique_ptr<WebSession> network_;  // made by the first lookup
};

}  // namespace zelvora
