/*
 * Turns a latitude and longitude into an address with one HTTP GET, then picks the address parts
 * out of the JSON reply. The service URL is fixed when the object is built, and each lookup adds
 * its query to a copy of it, so one object serves many lookups over one web session. A failed
 * fetch or a reply that is not a JSON object throws, while a reply without an address gives none.
 */
#include "platform/location/web_address_lookup.h"

#include <QSettings>
#include <QUrlQuery>
#include <stdexcept>

#include "core/json_text.h"
#include "core/network_module.h"
#include "core/service_locator.h"

namespace zelvora {

namespace {

constexpr std::chrono::milliseconds kLookupTimeout{20'000};
constexpr qint64 kMaxReplyBytes = 256 * 1024;

// A missing key and a value that is not a string both give none, so one odd field does not fail
// the whole lookup.
std::optional<std::string> textAt(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

QUrl WebAddressLookup::urlFromSettings(const QSettings& settings) {
  const QByteArray env = qgetenv("ZELVORA_GEOCODING_URL");
  if (!env.isEmpty()) return QUrl(QString::fromUtf8(env));
  const QString set = settings.value(QStringLiteral("location/geocodingUrl")).toString();
  return QUrl(set.isEmpty() ? QString::fromLatin1(kDefaultUrl) : set);
}

QUrl WebAddressLookup::urlFromSettings() { return urlFromSettings(QSettings()); }

WebAddressLookup::WebAddressLookup(QUrl url) : url_(std::move(url)) {}

WebAddressLookup::~WebAddressLookup() = default;

QCoro::Task<std::optional<PlaceAddress>> WebAddressLookup::lookup(double latitude,
                                                                  double longitude) {
  QUrl url = url_;
  // Starts from the query already in the configured URL, so parameters set there are kept beside
  // those added here.
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
  // Fixed notation keeps seven decimals; the default format keeps six significant digits and would
  // turn 48.8583701 into 48.8584.
  query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'f', 7));
  query.addQueryItem(QStringLiteral("lon"), QString::number(longitude, 'f', 7));
  url.setQuery(query);
  if (!network_) network_ = network().newWebSession({});
  // Made before the co_await: no temporary lives inside the awaited expression (GCC 12).
  QCoro::Task<WebGetResult> fetch = network_->fetch(
      WebGet{.url = url, .userAgent = QStringLiteral("Zelvora"), .timeout = kLookupTimeout});
  const WebGetResult reply = co_await std::move(fetch);
  if (!reply.ok) {
    throw std::runtime_error("address lookup: " + reply.errorText.toStdString());
  }
  const QByteArray body = reply.body.left(kMaxReplyBytes);
  const Json json = parseJson(body.toStdString());
  if (!json.is_object()) throw std::runtime_error("address lookup: not JSON");
  const auto address = json.find("address");
  if (address == json.end() || !address->is_object()) co_return std::nullopt;
  PlaceAddress place;
  place.street = textAt(*address, "road");
  place.subLocality = textAt(*address, "suburb");
  place.locality = textAt(*address, "city");
  // A town stands in only when there is no city; a village stays in its own field.
  if (!place.locality) place.locality = textAt(*address, "town");
  place.country = textAt(*address, "country");
  place.village = textAt(*address, "village");
  place.stateDistrict = textAt(*address, "state_district");
  co_return place;
}

AddressLookup& AddressLookup::current() {
  if (auto registered = ServiceLocator::instance().find<AddressLookup>()) return *registered;
  // Built on the first call that finds nothing registered, so the URL is read once and later
  // changes to the setting have no effect on it.
  static WebAddressLookup web(WebAddressLookup::urlFromSettings());
  return web;
}

}  // namespace zelvora
