#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/config/loading_overlay.h"
#include "presentation/core/loading_overlay_view.h"

namespace zelvora {

// The one loading overlay of the application, over its host (the window that
// holds the pages). While it shows, the page behind is darkened and takes no
// click, key or wheel; a tap does not close it. Each showing replaces what it
// showed before, and dismiss hides whatever it shows.
class AppLoadingOverlay final : public QObject, public LoadingOverlay {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kMessageDuration{2};

  // The process-wide overlay (the main HTTP client's too).
  static std::shared_ptr<AppLoadingOverlay> instance();

  // Without a host the overlay goes over the active window when it shows.
  void setHost(QWidget* host);
  QWidget* host() const { return host_; }

  // With a status text, or without ("").
  void show(const std::string& text) override;
  void dismiss() override;
  bool isShowing() const override { return showing_; }
  // With a status text saying what is awaited, and "Annuler" (or Escape),
  // which dismisses the overlay and runs `onCancel` once.
  void showCancellable(const std::string& text, std::function<void()> onCancel);
  bool isCancellable() const { return static_cast<bool>(onCancel_); }
  // What "Annuler" does, as the button would; false when nothing can be cancelled.
  bool cancel();

  // A short message at the top for 2 s.
  void showToast(const QString& text);
  // An error message with a red warning sign for 2 s; a tap takes it away.
  void showError(const QString& text);

  LoadingOverlayView* view() const { return view_; }

 signals:
  void showingChanged(bool showing);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppLoadingOverlay();

  LoadingOverlayView* ensureView();
  void setShowing(bool showing);

  QPointer<QWidget> host_;
  QPointer<LoadingOverlayView> view_;
  QTimer messageTimer_;
  std::function<void()> onCancel_;
  bool showing_ = false;
};

// "Traitement en cours..." over the pages while a record is written, and its end.
void showProcessingOverlay();
void hideProcessingOverlay();

}  // namespace zelvora
