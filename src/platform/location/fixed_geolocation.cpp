/*
 * Keeps the streams of a geolocation fed by hand and passes each pushed position to those still
 * running. A subscription holds only a weak link to its stream and clears the running flag on
 * cancel; the next push() drops such streams from the list.
 */
#include "platform/location/fixed_geolocation.h"

#include <algorithm>

#include "platform/location/haversine.h"

namespace zelvora {

namespace {

class FixedSubscription final : public PositionSubscription {
 public:
  explicit FixedSubscription(std::function<void()> stop) : stop_(std::move(stop)) {}
  ~FixedSubscription() override { cancel(); }
  void cancel() override {
    if (stop_) stop_();
    // Clearing the function makes a second cancel, such as the destructor's, do nothing.
    stop_ = nullptr;
  }

 private:
  std::function<void()> stop_;
};

}  // namespace

std::unique_ptr<PositionSubscription> FixedGeolocation::getPositionStream(
    double distanceFilterMetres, PositionHandler handler) {
  ++streamsStarted;
  auto stream = std::make_shared<Stream>();
  stream->distanceFilter = distanceFilterMetres;
  stream->handler = std::move(handler);
  streams_.push_back(stream);
  std::weak_ptr<Stream> weak = stream;
  return std::make_unique<FixedSubscription>([weak] {
    if (auto s = weak.lock()) s->running = false;
  });
}

void FixedGeolocation::push(std::optional<GeoPosition> p) {
  std::erase_if(streams_, [](const auto& s) { return !s->running; });
  // A handler may start or cancel streams during the loop, so it runs over a copy and checks the
  // flag again at each stream.
  const auto streams = streams_;
  for (const auto& s : streams) {
    if (!s->running) continue;
    // An error and a stream's first position skip the distance test.
    if (p && s->sent &&
        haversineDistance(s->sent->latitude, s->sent->longitude, p->latitude, p->longitude) <
            s->distanceFilter) {
      continue;
    }
    if (p) s->sent = p;
    s->handler(p);
  }
}

int FixedGeolocation::runningStreams() const {
  return static_cast<int>(
      std::count_if(streams_.begin(), streams_.end(), [](const auto& s) { return s->running; }));
}

}  // namespace zelvora
