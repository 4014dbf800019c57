#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace zelvora {

// The text of every barcode found in a picture, in the order found (Code 128,
// EAN, UPC, QR and the other common formats); empty when none.
std::vector<std::string> decodeBarcodes(const QImage& picture);

// A camera that reads barcodes: it shows each picture it takes and reports a
// code only when it differs from the code reported just before it, so one
// article held in front of it counts once.
class BarcodeScanner : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~BarcodeScanner() override = default;

  // Starts the camera (the back one where there are several, its torch on
  // where it has one); stop() ends it. Both may be called again.
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;

  // The code reported last; empty before the first.
  QString lastCode() const { return last_; }

  // The scanner registered in the service locator as a BarcodeScannerSource,
  // else the device's camera.
  static BarcodeScanner* create(QObject* parent);

 signals:
  // A new picture, for the preview.
  void frameShown(const QImage& picture);
  // A code that differs from the one reported before it.
  void codeScanned(const QString& code);

 protected:
  // Shows the picture and reports the first code it holds, if new.
  void handleFrame(const QImage& picture);

 private:
  QString last_;
};

// What makes the scanners (tests register one that feeds pictures).
struct BarcodeScannerSource {
  std::function<BarcodeScanner*(QObject* parent)> make;
};

}  // namespace zelvora
