/*
 * Decodes barcodes through the multimedia module and announces codes as they change from frame to
 * frame. create prefers a maker registered in the service locator, then the module's camera, then
 * a scanner that never starts, so a missing module does not raise an error here.
 */
#include "platform/barcode_scan/barcode_scanner.h"

#include "core/module_loader.h"
#include "core/service_locator.h"
#include "platform/multimedia_module.h"

namespace zelvora {
namespace {

// Stands for the camera when the multimedia module cannot be loaded: it never starts.
class NoCameraScanner final : public BarcodeScanner {
 public:
  using BarcodeScanner::BarcodeScanner;
  void start() override {}
  void stop() override {}
  bool isActive() const override { return false; }
};

}  // namespace

std::vector<std::string> decodeBarcodes(const QImage& picture) {
  if (picture.isNull()) return {};
  try {
    return multimedia().decodeBarcodes(picture);
  } catch (const ModuleUnavailable&) {
    return {};  // logged by the loader
  }
}

BarcodeScanner* BarcodeScanner::create(QObject* parent) {
  if (auto source = ServiceLocator::instance().find<BarcodeScannerSource>(); source && source->make) {
    return source->make(parent);
  }
  try {
    return multimedia().cameraScanner(parent);
  } catch (const ModuleUnavailable&) {
    return new NoCameraScanner(parent);  // logged by the loader
  }
}

void BarcodeScanner::handleFrame(const QImage& picture) {
  emit frameShown(picture);
  const std::vector<std::string> codes = decodeBarcodes(picture);
  if (codes.empty()) return;
  // Only the first code of a frame counts.
  const QString code = QString::fromStdString(codes.front());
  // Repeats are held back: frames reading A, A, B, A announce A, B, A. A frame without a code
  // leaves last_ alone, so A, none, A announces A once.
  if (code == last_) return;
  last_ = code;
  emit codeScanned(code);
}

}  // namespace zelvora
