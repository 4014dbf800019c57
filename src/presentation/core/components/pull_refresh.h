#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace zelvora {

// Pull-to-refresh. A host (a framed page's body, a screen of its own) runs
// its refresh when a list watched inside it is pulled down at its top: a
// wheel or touchpad scroll upwards while the list already shows its first
// row, or a touch drag downwards from there. The host's indicator (a turning
// ring, 0xFF131313 on 0xFFFDFDFE) shows at the pulled list's top for
// `shownFor` after the pull; pulls while it shows do nothing.
class PullRefresh : public QObject {
  Q_OBJECT

 public:
  PullRefresh(QWidget* host, std::function<void()> refresh);

  // Watches `list` for pulls; they go to the nearest host above it.
  static void watch(QAbstractScrollArea* list);
  // The nearest host at or above `widget`; null when none.
  static PullRefresh* of(const QWidget* widget);

  // Runs the refresh (without waiting for it) and shows the indicator, at
  // the top of `from` (the pulled list) when given, else of the host.
  void pull(const QWidget* from = nullptr);
  bool isShowing() const;
  QWidget* indicator() const { return indicator_; }
  void setShownFor(std::chrono::milliseconds shownFor) { shownFor_ = shownFor; }

 signals:
  void pulled();

 private:
  QPointer<QWidget> host_;
  std::function<void()> refresh_;
  QWidget* indicator_ = nullptr;
  QTimer close_;
  std::chrono::milliseconds shownFor_{1000};
};

}  // namespace zelvora
