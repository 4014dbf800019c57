#pragma once

namespace zelvora {

class Geolocation;

// The device's geolocation, in the positioning module (Qt Positioning) loaded the first time
// a position is asked for.
class PositioningModule {
 public:
  virtual ~PositioningModule() = default;
  // The system's default position source (QtGeolocation), one for the process.
  virtual Geolocation& deviceGeolocation() const = 0;
};

// The positioning module, loaded on the first call; throws ModuleUnavailable when it cannot be.
const PositioningModule& positioning();

}  // namespace zelvora
