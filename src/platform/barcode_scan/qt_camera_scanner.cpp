/*
 * Connects the device's camera to a Qt capture session and sends its frames to the preview or to
 * the barcode reader. Construction wires the session to a video sink, start() attaches a camera,
 * and each frame then reaches the sink's handler, which either only shows it or passes it to
 * handleFrame(). stop() removes the camera but keeps session and sink, so start() can follow
 * again.
 */
#include "platform/barcode_scan/qt_camera_scanner.h"

#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace zelvora {

struct QtCameraScanner::Camera {
  QMediaCaptureSession session;
  QVideoSink sink;
  std::unique_ptr<QCamera> camera;
  QElapsedTimer sinceDecode;
};

namespace {

QCameraDevice backCamera() {
  const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
  for (const QCameraDevice& device : cameras) {
    if (device.position() == QCameraDevice::BackFace) return device;
  }
  return QMediaDevices::defaultVideoInput();
}

}  // namespace

QtCameraScanner::QtCameraScanner(QObject* parent)
    : BarcodeScanner(parent), camera_(std::make_unique<Camera>()) {
  camera_->session.setVideoSink(&camera_->sink);
  connect(&camera_->sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    const QImage picture = frame.toImage();
    if (picture.isNull()) return;
    // The timer is invalid until the first decode, so the first picture is read at once. After a
    // decode, a picture at 149 ms is only shown and one at 150 ms is read.
    if (camera_->sinceDecode.isValid() && camera_->sinceDecode.elapsed() < kDecodeIntervalMs) {
      emit frameShown(picture);
      return;
    }
    camera_->sinceDecode.start();
    handleFrame(picture);
  });
}

QtCameraScanner::~QtCameraScanner() { stop(); }

void QtCameraScanner::start() {
  if (isActive()) return;
  const QCameraDevice device = backCamera();
  if (device.isNull()) return;
  camera_->camera = std::make_unique<QCamera>(device);
  camera_->session.setCamera(camera_->camera.get());
  camera_->camera->start();
  if (camera_->camera->isTorchModeSupported(QCamera::TorchOn)) {
    camera_->camera->setTorchMode(QCamera::TorchOn);
  }
}

void QtCameraScanner::stop() {
  if (!camera_->camera) return;
  camera_->camera->stop();
  // The session lets go of the camera before reset() destroys it.
  camera_->session.setCamera(nullptr);
  camera_->camera.reset();
}

bool QtCameraScanner::isActive() const { return camera_->camera && camera_->camera->isActive(); }

}  // namespace zelvora
