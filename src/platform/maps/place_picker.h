#pragma once

#include <optional>
#include <string>

class QWidget;

namespace zelvora {

// A point on the map and the display name of the place there.
struct PickedPlace {
  double latitude = 0;
  double longitude = 0;
  std::string displayName;
};

// Asks the user for a place on a map.
class PlacePicker {
 public:
  virtual ~PlacePicker() = default;

  // Opens over `over`, centred on the point; the confirmed centre and its
  // name, or none when closed.
  virtual std::optional<PickedPlace> pick(QWidget* over, double latitude, double longitude) = 0;

  // The picker registered in the service locator, else the tiled-map one.
  static PlacePicker& current();
};

}  // namespace zelvora
