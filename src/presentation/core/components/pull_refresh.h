#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

class QAbstractScrollArea;
class QPoint;
class QWidget;

namespace zelvora {

// Pull-to-refresh. A host (a frame's page area, a screen of its own) runs its
// refresh when what it holds is pulled down at its top: a wheel or touchpad
// scroll upwards, or a touch drag downwards, over a scrollable area that shows
// its first row (and every scrollable area around it too), or over the host
// itself where nothing took the scroll. Every scrollable area inside a host is
// covered: pages hook nothing of their own. The host's indicator (a turning
// ring, 0xFF131313 on 0xFFFDFDFE) shows at the pulled list's top for
// `shownFor` after the pull; pulls while it shows do nothing.
class PullRefresh : public QObject {
  Q_OBJECT

 public:
  // Whether an area that scrolls a part of itself (not through its vertical
  // scroll bar) shows the top of the part under `at` (viewport coordinates).
  using TopTest = std::function<bool(const QPoint& at)>;

  PullRefresh(QWidget* host, std::function<void()> refresh);

  // The nearest host at or above `widget`; null when none.
  static PullRefresh* of(const QWidget* widget);
  // Adds `atTop` to the scroll bar's own test for `area`.
  static void setTopTest(QAbstractScrollArea* area, TopTest atTop);

  // Runs the refresh (without waiting for it) and shows the indicator, at
  // the top of `from` (the pulled list) when given, else of the host.
  void pull(const QWidget* from = nullptr);
  bool isShowing() const;
  QWidget* host() const { return host_; }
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
