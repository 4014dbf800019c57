#include "platform/location/qt_geolocation.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QElapsedTimer>
#include <qcoro/qcorosignal.h>

#include "platform/location/haversine.h"

namespace zelvora {

struct QtGeolocation::Impl {
  // Makes a new source owned by `parent`, or nullptr when there is none.
  std::function<QGeoPositionInfoSource*(QObject* parent)> makeSource;
  std::optional<GeoPosition> last;
};

namespace {

// How long one fix may take before it counts as failed.
constexpr int kFixTimeoutMs = 30'000;

GeoPosition positionOf(const QGeoPositionInfo& info) {
  return GeoPosition{.latitude = info.coordinate().latitude(),
                     .longitude = info.coordinate().longitude(),
                     .timestamp = DateTime::fromMillisecondsSinceEpoch(
                         info.timestamp().toMSecsSinceEpoch())};
}

class QtPositionSubscription final : public PositionSubscription {
 public:
  QtPositionSubscription(QGeoPositionInfoSource* source, double distanceFilter,
                         Geolocation::PositionHandler handler, std::optional<GeoPosition>* last)
      : source_(source) {
    QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                     [this, distanceFilter, handler, last](const QGeoPositionInfo& info) {
                       if (!info.isValid()) return;
                       const GeoPosition p = positionOf(info);
                       *last = p;
                       if (sent_ && haversineDistance(sent_->latitude, sent_->longitude,
                                                      p.latitude, p.longitude) < distanceFilter) {
                         return;
                       }
                       sent_ = p;
                       handler(p);
                     });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                     [handler](QGeoPositionInfoSource::Error error) {
                       if (error != QGeoPositionInfoSource::NoError) handler(std::nullopt);
                     });
    source->startUpdates();
  }
  ~QtPositionSubscription() override { cancel(); }

  void cancel() override {
    if (source_) {
      source_->stopUpdates();
      source_->deleteLater();
    }
    source_ = nullptr;
  }

 private:
  QPointer<QGeoPositionInfoSource> source_;
  std::optional<GeoPosition> sent_;
};

}  // namespace

QtGeolocation::QtGeolocation()
    : QtGeolocation(std::make_unique<Impl>(Impl{
          .makeSource = [](QObject* parent) {
            return QGeoPositionInfoSource::createDefaultSource(parent);
          },
          .last = std::nullopt})) {}

QtGeolocation::QtGeolocation(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

QtGeolocation::~QtGeolocation() = default;

std::shared_ptr<QtGeolocation> QtGeolocation::fromNmeaFile(const QString& nmeaFile) {
  auto impl = std::make_unique<Impl>();
  impl->makeSource = [nmeaFile](QObject* parent) -> QGeoPositionInfoSource* {
    auto* file = new QFile(nmeaFile);
    if (!file->open(QIODevice::ReadOnly)) {
      delete file;
      return nullptr;
    }
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
    file->setParent(source);
    source->setDevice(file);
    return source;
  };
  return std::shared_ptr<QtGeolocation>(new QtGeolocation(std::move(impl)));
}

bool QtGeolocation::isLocationServiceEnabled() {
  std::unique_ptr<QGeoPositionInfoSource> probe(impl_->makeSource(nullptr));
  return probe != nullptr;
}

// Desktop systems ask no permission of their own.
LocationPermission QtGeolocation::checkPermission() { return LocationPermission::whileInUse; }

QCoro::Task<LocationPermission> QtGeolocation::requestPermission() {
  co_return LocationPermission::whileInUse;
}

QCoro::Task<> QtGeolocation::openLocationSettings() { co_return; }

QCoro::Task<GeoPosition> QtGeolocation::getCurrentPosition() {
  QPointer<QGeoPositionInfoSource> source = impl_->makeSource(nullptr);
  if (!source) throw GeolocationError("no position source");
  std::optional<GeoPosition> fix;
  bool failed = false;
  QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                   [&fix](const QGeoPositionInfo& info) {
                     if (info.isValid()) fix = positionOf(info);
                   });
  QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                   [&failed](QGeoPositionInfoSource::Error error) {
                     if (error != QGeoPositionInfoSource::NoError) failed = true;
                   });
  source->requestUpdate(kFixTimeoutMs);
  // The source answers with a position or an error (also at its time-out);
  // the wait wakes every 100 ms to see an error, and gives up a second after
  // the source's own time-out.
  QElapsedTimer waited;
  waited.start();
  while (!fix && !failed && source && waited.elapsed() < kFixTimeoutMs + 1000) {
    co_await qCoro(source.data(), &QGeoPositionInfoSource::positionUpdated,
                   std::chrono::milliseconds(100));
  }
  if (source) source->deleteLater();
  if (!fix) throw GeolocationError("no position fix");
  impl_->last = fix;
  co_return *fix;
}

std::optional<GeoPosition> QtGeolocation::getLastKnownPosition() {
  if (impl_->last) return impl_->last;
  std::unique_ptr<QGeoPositionInfoSource> source(impl_->makeSource(nullptr));
  if (!source) return std::nullopt;
  const QGeoPositionInfo info = source->lastKnownPosition();
  if (!info.isValid()) return std::nullopt;
  return positionOf(info);
}

std::unique_ptr<PositionSubscription> QtGeolocation::getPositionStream(double distanceFilterMetres,
                                                                       PositionHandler handler) {
  QGeoPositionInfoSource* source = impl_->makeSource(nullptr);
  if (!source) return nullptr;
  return std::make_unique<QtPositionSubscription>(source, distanceFilterMetres, std::move(handler),
                                                  &impl_->last);
}

}  // namespace zelvora
