#include "platform/barcode_scan/barcode_scanner.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "core/service_locator.h"
#include "platform/barcode_scan/qt_camera_scanner.h"

namespace zelvora {

std::vector<std::string> decodeBarcodes(const QImage& picture) {
  if (picture.isNull()) return {};
  // Grey levels are all the reader needs.
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  std::vector<std::string> codes;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (result.isValid()) codes.push_back(result.text());
  }
  return codes;
}

BarcodeScanner* BarcodeScanner::create(QObject* parent) {
  if (auto source = ServiceLocator::instance().find<BarcodeScannerSource>(); source && source->make) {
    return source->make(parent);
  }
  return new QtCameraScanner(parent);
}

void BarcodeScanner::handleFrame(const QImage& picture) {
  emit frameShown(picture);
  const std::vector<std::string> codes = decodeBarcodes(picture);
  if (codes.empty()) return;
  const QString code = QString::fromStdString(codes.front());
  if (code == last_) return;
  last_ = code;
  emit codeScanned(code);
}

}  // namespace zelvora
