/*
 * Chooses the geolocation in use: one registered with the service locator comes first, then the
 * positioning module's, and a fixed one with its service off when the module cannot be loaded.
 */
#include "platform/positioning_module.h"

#include "core/module_loader.h"
#include "core/service_locator.h"
#include "platform/location/fixed_geolocation.h"
#include "platform/location/geolocation.h"

ZELVORA_MODULE_DECLARE(positioning)

namespace zelvora {

const PositioningModule& positioning() {
  return moduleInterface<PositioningModule>("positioning", &zelvora_module_positioning);
}

Geolocation& Geolocation::current() {
  if (auto registered = ServiceLocator::instance().find<Geolocation>()) return *registered;
  try {
    return positioning().deviceGeolocation();
  } catch (const ModuleUnavailable&) {
    // Logged by the loader: location services count as off.
    static FixedGeolocation none = [] {
      FixedGeolocation off;
      off.serviceEnabled = false;
      off.position.reset();
      return off;
    }();
    // Static, because the caller keeps a reference beyond this call.
    return none;
  }
}

}  // namespace zelvora
