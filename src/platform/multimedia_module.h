#pragma once

#include <QImage>
#include <string>
#include <vector>

class QObject;

namespace zelvora {

class BarcodeScanner;
class SoundPlayer;

// The camera, the barcode reader and the sounds, in the multimedia module (Qt Multimedia,
// zxing-cpp) loaded the first time one is used.
class MultimediaModule {
 public:
  virtual ~MultimediaModule() = default;
  // The device's camera (QtCameraScanner).
  virtual BarcodeScanner* cameraScanner(QObject* parent) const = 0;
  // What decodeBarcodes returns.
  virtual std::vector<std::string> decodeBarcodes(const QImage& picture) const = 0;
  // The Qt player (QtSoundPlayer), one for the process.
  virtual SoundPlayer& soundPlayer() const = 0;
};

// The multimedia module, loaded on the first call; throws ModuleUnavailable when it cannot be.
const MultimediaModule& multimedia();

}  // namespace zelvora
