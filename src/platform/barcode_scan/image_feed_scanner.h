#pragma once

#include "platform/barcode_scan/barcode_scanner.h"

namespace zelvora {

// A scanner without a camera: the pictures it is fed are read as the
// camera's would be (tests).
class ImageFeedScanner final : public BarcodeScanner {
  Q_OBJECT

 public:
  using BarcodeScanner::BarcodeScanner;

  void start() override { active_ = true; }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }

  // One picture from the camera; read only while started.
  void feed(const QImage& picture) {
    if (active_) handleFrame(picture);
  }

 private:
  bool active_ = false;
};

}  // namespace zelvora
