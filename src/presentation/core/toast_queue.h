#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <deque>

#include "presentation/core/toast_bar.h"

namespace zelvora {

// Shows toast bars one at a time, in the order they were asked for, floating
// at the top of the host (the application's window), below the shown page's
// top bar (a widget named "topBar") so its icons stay in reach. A bar asked
// for while another shows waits until the earlier one has closed. A bar
// belongs to the router's top page when it is asked for and closes when that
// page is no longer on top (closed, or another page opened over it); a change
// of page within the first second (the same action going on) takes the bar
// along instead.
class ToastQueue : public QObject {
  Q_OBJECT

 public:
  static ToastQueue& instance();

  // Where bars float; without a host they go over the active window, or in a
  // window of their own at the top of the screen.
  void setHost(QWidget* host);
  QWidget* host() const { return host_; }

  // Takes the bar over; it shows when its turn comes.
  void enqueue(ToastBar* bar);

  ToastBar* current() const { return current_; }
  std::size_t waiting() const { return waiting_.size(); }
  // A bar shows or waits.
  bool isBusy() const { return current_ != nullptr || !waiting_.empty(); }

  // Starts closing the bar that shows; false when none shows.
  bool closeCurrent();
  // Closes every bar at once, the waiting ones included (each reports closed).
  void clear();

  // Slide-in and slide-out time, 200 ms; 0 shows and hides at once.
  void setSlideDuration(int ms) { slideMs_ = ms; }
  int slideDuration() const { return slideMs_; }
  // How long after it was asked for a bar follows a change of page, 1000 ms.
  void setPageGrace(int ms) { pageGraceMs_ = ms; }
  int pageGrace() const { return pageGraceMs_; }

 signals:
  void barShown(zelvora::ToastBar* bar);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ToastQueue() = default;

  void showNext();
  void barClosed(ToastBar* bar);
  void place(ToastBar* bar);
  // The top of the bars in `host`: the bottom of its shown top bar, or of a
  // shown search field near the top, else 0; that top bar is followed (its
  // resizes move the bar that shows).
  int topFor(QWidget* host);
  void followTop();

  QPointer<QWidget> host_;
  QPointer<ToastBar> current_;
  QPointer<QWidget> topBar_;
  std::deque<QPointer<ToastBar>> waiting_;
  int slideMs_ = 200;
  int pageGraceMs_ = 1000;
};

}  // namespace zelvora
