// Distances on the sphere, the Qt geolocation over simulated NMEA sentences
// and the stream's distance filter of the hand-set double.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <vector>

#include "platform/location/fixed_geolocation.h"
#include "platform/location/haversine.h"
#include "platform/location/qt_geolocation.h"
#include "platform/location/web_address_lookup.h"
#include "support/run_task.h"

namespace zelvora {
namespace {

using test::runTask;

QString dataFile(const char* name) {
  return QStringLiteral(ZELVORA_LOCATION_TEST_DATA "/") + QLatin1String(name);
}

TEST(HaversineTest, DistancesOnTheSphereOfTheEquatorialRadius) {
  struct Case {
    double lat1, lon1, lat2, lon2, metres;
  };
  const std::vector<Case> cases{
      {0, 0, 0, 0, 0.0},
      {0, 0, 0, 1, 111319.4908},  // one degree of the equator: 6378137 * pi / 180
      {48.8566, 2.3522, 51.5074, -0.1278, 343940.9229},  // about 385 m more than on 6371 km
      {4.05, 9.7, 4.0504, 9.7, 44.5278},
      {0, 0, 4.0510, 9.7020, 1169555.2462},  // a point seen from 0, 0
      {0, 0, 0, 180, 20037508.3428},  // half the equator, no rounding trouble at the antipode
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(haversineDistance(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, 1e-3)
        << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    EXPECT_NEAR(haversineDistance(c.lat2, c.lon2, c.lat1, c.lon1), c.metres, 1e-3);
  }
}

TEST(QtGeolocationTest, OneFixFromSimulatedSentences) {
  auto geo = QtGeolocation::fromNmeaFile(dataFile("douala_fix.nmea"));
  EXPECT_TRUE(geo->isLocationServiceEnabled());
  EXPECT_EQ(geo->checkPermission(), LocationPermission::whileInUse);
  const GeoPosition p = runTask(geo->getCurrentPosition());
  EXPECT_NEAR(p.latitude, 4.0510, 1e-6);
  EXPECT_NEAR(p.longitude, 9.7020, 1e-6);
  ASSERT_TRUE(geo->getLastKnownPosition());
  EXPECT_NEAR(geo->getLastKnownPosition()->latitude, 4.0510, 1e-6);
}

// No source: a file that is missing, or the system's default source where no
// location service answers (the system bus it would answer on is out of reach
// here). Services count as off and a fix fails without waiting for its deadline.
TEST(QtGeolocationTest, NoSourceMeansServicesOffAndAFailedFix) {
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zelvora-test-bus");
  qputenv("ZELVORA_POSITION_TIMEOUT_MS", "60000");
  const struct {
    const char* what;
    std::shared_ptr<QtGeolocation> geo;
  } cases[] = {{"missing file", QtGeolocation::fromNmeaFile(dataFile("missing.nmea"))},
               {"system without a location service", std::make_shared<QtGeolocation>()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.geo->isLocationServiceEnabled());
    QElapsedTimer waited;
    waited.start();
    EXPECT_THROW(runTask(c.geo->getCurrentPosition()), GeolocationError);
    EXPECT_LT(waited.elapsed(), 30'000) << "the 60 s deadline never runs";
    EXPECT_EQ(c.geo->fixesRunning(), 0);
    EXPECT_FALSE(c.geo->getLastKnownPosition());
    EXPECT_EQ(c.geo->getPositionStream(100, [](auto) {}), nullptr);
  }
  qunsetenv("ZELVORA_POSITION_TIMEOUT_MS");
  qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// The walk moves 22 m, 45 m, 600 m and 622 m from its start: with a filter of
// 100 m the stream hands out the start and the jump only.
TEST(QtGeolocationTest, TheStreamLeavesOutMovesUnderItsDistanceFilter) {
  auto geo = QtGeolocation::fromNmeaFile(dataFile("walk.nmea"));
  std::vector<GeoPosition> seen;
  auto stream = geo->getPositionStream(100, [&](std::optional<GeoPosition> p) {
    if (p) seen.push_back(*p);
  });
  ASSERT_NE(stream, nullptr);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 3000 && !(geo->getLastKnownPosition() &&
                                      geo->getLastKnownPosition()->latitude > 4.0555)) {
    test::spinEventLoop(std::chrono::milliseconds(20));
  }
  stream->cancel();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0].latitude, 4.0500, 1e-6);
  EXPECT_NEAR(seen[1].latitude, 4.0554, 1e-6);
}

TEST(FixedGeolocationTest, StreamsFilterAndStopWhenCancelled) {
  FixedGeolocation geo;
  std::vector<std::optional<GeoPosition>> seen;
  auto stream = geo.getPositionStream(100, [&](std::optional<GeoPosition> p) { seen.push_back(p); });
  geo.push(GeoPosition{.latitude = 4.05, .longitude = 9.7});
  geo.push(GeoPosition{.latitude = 4.0504, .longitude = 9.7});  // 45 m
  geo.push(std::nullopt);                                       // an error passes
  geo.push(GeoPosition{.latitude = 4.0554, .longitude = 9.7});  // 600 m
  stream->cancel();
  geo.push(GeoPosition{.latitude = 5, .longitude = 9.7});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[1]);
  EXPECT_NEAR(seen[2]->latitude, 4.0554, 1e-9);
  EXPECT_EQ(geo.runningStreams(), 0);
}

// A loopback stand-in for the reverse-geocoding service.
class WebAddressLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    server.route("/reverse", [this](const QHttpServerRequest& request) {
      queries.push_back(request.url().query().toStdString());
      return QHttpServerResponse("application/json", reply, status);
    });
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
    server.bind(&tcp);
  }
  QUrl url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/reverse").arg(tcp.serverPort()));
  }

  QHttpServer server;
  QTcpServer tcp;
  QByteArray reply;
  QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok;
  std::vector<std::string> queries;
};

TEST_F(WebAddressLookupTest, ReadsTheAddressPartsAndFailsOnErrors) {
  WebAddressLookup lookup(url());
  reply = R"({"address":{"road":"Rue 1","suburb":"Akwa","city":"Douala","country":"Cameroun",
              "village":"Bonanjo","state_district":"Wouri"}})";
  auto place = runTask(lookup.lookup(4.05, 9.7));
  ASSERT_TRUE(place);
  EXPECT_EQ(place->street, "Rue 1");
  EXPECT_EQ(place->subLocality, "Akwa");
  EXPECT_EQ(place->locality, "Douala");
  EXPECT_EQ(place->country, "Cameroun");
  EXPECT_EQ(place->village, "Bonanjo");
  EXPECT_EQ(place->stateDistrict, "Wouri");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0], "format=jsonv2&lat=4.0500000&lon=9.7000000");

  reply = R"({"address":{"town":"Kribi","country":"Cameroun"}})";
  place = runTask(lookup.lookup(2.9, 9.9));
  ASSERT_TRUE(place);
  EXPECT_EQ(place->locality, "Kribi");
  EXPECT_FALSE(place->village);

  reply = R"({"error":"Unable to geocode"})";
  EXPECT_FALSE(runTask(lookup.lookup(0, 0)));

  reply = "not json";
  EXPECT_ANY_THROW(runTask(lookup.lookup(0, 0)));
  reply = "{}";
  status = QHttpServerResponse::StatusCode::InternalServerError;
  EXPECT_ANY_THROW(runTask(lookup.lookup(0, 0)));
}

}  // namespace
}  // namespace zelvora
