#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

namespace zelvora {

// The address of a coordinate pair, as far as the lookup knows it.
struct PlaceAddress {
  std::optional<std::string> street;
  std::optional<std::string> subLocality;
  std::optional<std::string> locality;
  std::optional<std::string> country;
  std::optional<std::string> village;
  std::optional<std::string> stateDistrict;
};

// Address lookup from coordinates.
class AddressLookup {
 public:
  virtual ~AddressLookup() = default;
  // The address at the point; nullopt when there is none. Throws when the
  // lookup itself fails.
  virtual QCoro::Task<std::optional<PlaceAddress>> lookup(double latitude, double longitude) = 0;

  // The lookup registered in the service locator, else the web one.
  static AddressLookup& current();
};

}  // namespace zelvora
