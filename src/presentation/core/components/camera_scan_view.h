#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "presentation/core/barrier.h"

namespace zelvora {

class BarcodeScanner;

// What the camera sees, cropped to fill the view, with the scan window drawn
// over it. The camera runs while the view shows; each new code (one that
// differs from the code before it) runs `onCode`.
class CameraScanView : public QWidget {
  Q_OBJECT

 public:
  using OnCode = std::function<void(const QString& code)>;

  explicit CameraScanView(OnCode onCode, QWidget* parent = nullptr);
  ~CameraScanView() override;

  BarcodeScanner* scanner() const { return scanner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  BarcodeScanner* scanner_ = nullptr;
  QImage picture_;
};

// A panel over the whole window (a margin around it on the desktop) holding
// `content`; it closes by the close step (back, Escape) like any dialog of
// the frame, and emits closedDialog then.
class ScanDialog : public Barrier {
  Q_OBJECT

 public:
  static ScanDialog* open(QWidget* host, QWidget* content);
  QWidget* panel() const { return panel_; }

 signals:
  void closedDialog();

 protected:
  void place() override;
  void closed() override { emit closedDialog(); }

 private:
  ScanDialog(QWidget* window, QWidget* content);
  QWidget* panel_ = nullptr;
};

// Opens the camera scanner in a dialog over `host`'s window; `onCode` runs
// with each new code until the dialog closes (dismiss() closes it).
ScanDialog* openCameraScan(QWidget* host, CameraScanView::OnCode onCode);

}  // namespace zelvora
