/*
 * Computes the great-circle distance from the haversine of the angle between the points; one
 * degree of latitude gives about 111,319 metres.
 */
#include "platform/location/haversine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvora {

double haversineDistance(double latitude1, double longitude1, double latitude2,
                         double longitude2) {
  constexpr double kRadians = std::numbers::pi / 180.0;
  const double dLat = (latitude2 - latitude1) * kRadians;
  const double dLon = (longitude2 - longitude1) * kRadians;
  const double a = std::pow(std::sin(dLat / 2), 2) + std::cos(latitude1 * kRadians) *
                                                         std::cos(latitude2 * kRadians) *
                                                         std::pow(std::sin(dLon / 2), 2);
  // Rounding can push the value just above 1 for opposite points, where asin would give NaN; the
  // clamp prevents that.
  return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}

}  // namespace zelvora
