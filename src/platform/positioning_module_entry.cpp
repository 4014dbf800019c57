// The positioning module (libzelvora_positioning.so): the device's geolocation over
// Qt Positioning.
#include "core/module_loader.h"
#include "platform/location/qt_geolocation.h"
#include "platform/positioning_module.h"

namespace zelvora {
namespace {

class PositioningModuleImpl final : public PositioningModule {
 public:
  Geolocation& deviceGeolocation() const override {
    static QtGeolocation device;
    return device;
  }
};

}  // namespace
}  // namespace zelvora

ZELVORA_MODULE_ENTRY(positioning, zelvora::PositioningModule, zelvora::PositioningModuleImpl)
