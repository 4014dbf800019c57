// The multimedia module (libzelvora_multimedia.so): the camera, the barcode reader and the
// sounds over Qt Multimedia and zxing-cpp.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "core/module_loader.h"
#include "platform/barcode_scan/qt_camera_scanner.h"
#include "platform/multimedia_module.h"
#include "platform/sound/qt_sound_player.h"

namespace zelvora {
namespace {

std::vector<std::string> zxingBarcodes(const QImage& picture) {
  if (picture.isNull()) return {};
  // Grey levels are all the reader needs.
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  // The view borrows the pixels of `grey`, which must outlive the reading. The row stride is
  // passed because QImage pads rows to 4 bytes: a width of 101 takes 104.
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                              ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  // Both hints trade time for finding more codes, including those turned sideways.
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  std::vector<std::string> codes;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    // Only valid results count, so a picture with no readable code gives an empty list, as a null
    // picture does.
    if (result.isValid()) codes.push_back(result.text());
  }
  return codes;
}

class MultimediaModuleImpl final : public MultimediaModule {
 public:
  BarcodeScanner* cameraScanner(QObject* parent) const override {
    // Each call makes a new scanner and hands it the given parent.
    return new QtCameraScanner(parent);
  }
  std::vector<std::string> decodeBarcodes(const QImage& picture) const override {
    return zxingBarcodes(picture);
  }
  SoundPlayer& soundPlayer() const override {
    // Built on the first call and shared by later ones.
    static QtSoundPlayer qt;
    return qt;
  }
};

}  // namespace
}  // namespace zelvora

ZELVORA_MODULE_ENTRY(multimedia, zelvora::MultimediaModule, zelvora::MultimediaModuleImpl)
