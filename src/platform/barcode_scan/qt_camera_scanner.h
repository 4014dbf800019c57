#pragma once

#include <memory>

#include "platform/barcode_scan/barcode_scanner.h"

namespace zelvora {

// The device's camera through Qt Multimedia: its pictures go to the preview,
// and one at a time (at most one every kDecodeIntervalMs) to the reader.
// Without a camera it does nothing.
class QtCameraScanner final : public BarcodeScanner {
  Q_OBJECT

 public:
  static constexpr int kDecodeIntervalMs = 150;

  explicit QtCameraScanner(QObject* parent = nullptr);
  ~QtCameraScanner() override;

  void start() override;
  void stop() override;
  bool isActive() const override;

 private:
  struct Camera;
  std::unique_ptr<Camera> camera_;
};

}  // namespace zelvora
