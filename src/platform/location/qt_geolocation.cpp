/*
 * Gets positions from Qt Positioning sources, which makeSource creates anew for each use: the
 * system's default source or a replayed NMEA file. A single fix requests one update, then polls a
 * state shared with the source's handlers until an answer, an error or the deadline. A stream
 * connects its handlers and runs until its subscription is cancelled. Both store what they receive
 * in Impl::last, which getLastKnownPosition() prefers to asking a source. The sources' signals
 * need a running Qt event loop.
 */
#include "platform/location/qt_geolocation.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QSettings>
#include <algorithm>
#include <QElapsedTimer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "platform/location/haversine.h"

namespace zelvora {

struct QtGeolocation::Impl {
  // Makes a new source owned by `parent`, or nullptr when there is none.
  std::function<QGeoPositionInfoSource*(QObject* parent)> makeSource;
  // The newest position from a fix or a stream. Streams write to it through a raw pointer, so this
  // object must outlive its subscriptions.
  std::optional<GeoPosition> last;
  // The count is shared with each running fix, whose guard can then lower it even when this object
  // is already gone.
  std::shared_ptr<int> running = std::make_shared<int>(0);
};

namespace {

constexpr qlonglong kDefaultFixDeadlineMs = 5'000;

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
                       // Measures from the last position handed out, not the last received, so
                       // small steps add up: with a filter of 10 m, steps of 4 m in one direction
                       // are reported at 12 m. The position left out here is still kept as the
                       // last known one.
                       if (sent_ && haversineDistance(sent_->latitude, sent_->longitude,
                                                      p.latitude, p.longitude) < distanceFilter) {
                         return;
                       }
                       sent_ = p;
                       handler(p);
                     });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                     [handler](QGeoPositionInfoSource::Error error) {
                       // An error reaches the handler as no position and does not cancel the
                       // subscription.
                       if (error != QGeoPositionInfoSource::NoError) handler(std::nullopt);
                     });
    source->startUpdates();
  }
  ~QtPositionSubscription() override { cancel(); }

  void cancel() override {
    // The pointer is null after a first cancel or once the source is deleted, so a repeated call
    // does nothing. deleteLater() lets a handler cancel while the source is still emitting its
    // signal.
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

// The environment variable wins over the setting, which is read only when the variable is blank. A
// text that is no whole number, or lies outside 50 to 60000, gives the default: "50" gives 50 ms,
// while "49" and "2s" give 5000. An unusable variable therefore does not fall back to the setting.
std::chrono::milliseconds QtGeolocation::fixDeadline() {
  QString text = QString::fromUtf8(qgetenv("ZELVORA_POSITION_TIMEOUT_MS")).trimmed();
  if (text.isEmpty()) text = QSettings().value(QStringLiteral("location/fixTimeoutMs")).toString().trimmed();
  bool ok = false;
  const qlonglong ms = text.toLongLong(&ok);
  return std::chrono::milliseconds(ok && ms >= 50 && ms <= 60'000 ? ms : kDefaultFixDeadlineMs);
}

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
    // Simulation mode replays the recorded positions at the pace of their time stamps.
    auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
    // The file becomes a child of the source and is closed and deleted with it.
    file->setParent(source);
    source->setDevice(file);
    return source;
  };
  return std::shared_ptr<QtGeolocation>(new QtGeolocation(std::move(impl)));
}

namespace {

// A source that has a way to find the position now. A system without one
// (no location service running, or location turned off) may still give a
// source, which would only answer at its time-out: it counts as none.
QGeoPositionInfoSource* usable(QGeoPositionInfoSource* source) {
  // Takes over the source and deletes one it rejects, so callers must go on with the returned
  // pointer only. Null passes through.
  if (source && source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
    delete source;
    return nullptr;
  }
  return source;
}

}  // namespace

bool QtGeolocation::isLocationServiceEnabled() {
  // Makes a source only to see whether there is a usable one; it is deleted on return.
  std::unique_ptr<QGeoPositionInfoSource> probe(usable(impl_->makeSource(nullptr)));
  return probe != nullptr;
}

// Desktop systems ask no permission of their own.
LocationPermission QtGeolocation::checkPermission() { return LocationPermission::whileInUse; }

QCoro::Task<LocationPermission> QtGeolocation::requestPermission() {
  co_return LocationPermission::whileInUse;
}

QCoro::Task<> QtGeolocation::openLocationSettings() { co_return; }

int QtGeolocation::fixesRunning() const { return *impl_->running; }

QCoro::Task<GeoPosition> QtGeolocation::getCurrentPosition() {
  // Counted until the fix ends, whichever way.
  struct Running {
    std::shared_ptr<int> count;
    explicit Running(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
    ~Running() { --*count; }
  } running(impl_->running);
  // The source has no parent, so this function must delete it; the QPointer shows if it disappears
  // during the wait.
  QPointer<QGeoPositionInfoSource> source = usable(impl_->makeSource(nullptr));
  if (!source) throw GeolocationError("no position source");
  // Shared with the source's handlers: the source may still answer after
  // this step has ended (its own time-out races the deadline).
  struct FixState {
    std::optional<GeoPosition> fix;
    bool failed = false;
  };
  auto state = std::make_shared<FixState>();
  QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source,
                   [state](const QGeoPositionInfo& info) {
                     if (info.isValid()) state->fix = positionOf(info);
                   });
  QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                   [state](QGeoPositionInfoSource::Error error) {
                     if (error != QGeoPositionInfoSource::NoError) state->failed = true;
                   });
  const qint64 deadline = fixDeadline().count();
  // The source gets the same time limit as the wait below. fixDeadline() stays within 60000, so
  // the cast to int loses nothing.
  source->requestUpdate(static_cast<int>(deadline));
  // A source may refuse the request at once without telling it before its time-out.
  if (source->error() != QGeoPositionInfoSource::NoError) state->failed = true;
  // The source answers with a position or an error (also at its time-out);
  // the wait looks every 20 ms at most, and gives up at the deadline
  // whatever the source does.
  QElapsedTimer waited;
  waited.start();
  // Awaiting the sleep returns control to the event loop, where the handlers that fill the state
  // are run; a blocking sleep would keep them from being called. The loop also ends when the
  // source is deleted.
  while (!state->fix && !state->failed && source && waited.elapsed() < deadline) {
    // Sleeps no longer than the time left: after 4990 of 5000 ms it asks for 10, not 20. The lower
    // bound of 1 covers a deadline that passes between the loop's test and this line.
    co_await QCoro::sleepFor(std::chrono::milliseconds(std::clamp<qint64>(deadline - waited.elapsed(), 1, 20)));
  }
  if (source) {
    // Cutting the connections first keeps a late answer from changing the state; the deletion
    // itself waits for the event loop.
    QObject::disconnect(source, nullptr, nullptr, nullptr);
    source->deleteLater();
  }
  const std::optional<GeoPosition> fix = state->fix;
  // Only the fix decides: a position that came together with an error still counts, and an error
  // or the deadline alone throws.
  if (!fix) throw GeolocationError("no position fix");
  impl_->last = fix;
  co_return *fix;
}

std::optional<GeoPosition> QtGeolocation::getLastKnownPosition() {
  // A position already received by this object comes first. Otherwise a temporary source is asked
  // for the one it remembers, without usable(), so a source with no positioning method may still
  // answer. That answer is not stored.
  if (impl_->last) return impl_->last;
  std::unique_ptr<QGeoPositionInfoSource> source(impl_->makeSource(nullptr));
  if (!source) return std::nullopt;
  const QGeoPositionInfo info = source->lastKnownPosition();
  if (!info.isValid()) return std::nullopt;
  return positionOf(info);
}

std::unique_ptr<PositionSubscription> QtGeolocation::getPositionStream(double distanceFilterMetres,
                                                                       PositionHandler handler) {
  QGeoPositionInfoSource* source = usable(impl_->makeSource(nullptr));
  // Without a usable source the caller gets a null subscription and the handler is never called.
  if (!source) return nullptr;
  return std::make_unique<QtPositionSubscription>(source, distanceFilterMetres, std::move(handler),
                                                  &impl_->last);
}

}  // namespace zelvora
