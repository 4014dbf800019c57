#pragma once

namespace zelvora {

// Earth radius of the distance on a sphere, in metres.
inline constexpr double kEarthRadiusMetres = 6'378'137.0;

// Great-circle distance in metres between two points given in degrees
// (haversine formula on a sphere of kEarthRadiusMetres).
double haversineDistance(double latitude1, double longitude1, double latitude2, double longitude2);

}  // namespace zelvora
