#pragma once

#include <QColor>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace zelvora {

// One floating bar at the top of the screen: a coloured, rounded box around
// its content. It slides in when its turn comes, closes by itself when its
// time runs out, can be swiped away sideways, and reports `closed` once,
// whichever way it went (also when it is destroyed unshown). A message never
// takes a press meant for a text field under it: outside its own controls the
// press goes to that field, which takes the focus, and the bar closes.
class ToastBar : public QWidget {
  Q_OBJECT

 public:
  ToastBar(QWidget* content, const QColor& background, std::chrono::milliseconds duration,
           QWidget* parent = nullptr);
  ~ToastBar() override;

  QWidget* content() const { return content_; }
  QColor background() const { return background_; }
  std::chrono::milliseconds duration() const { return duration_; }
  bool isStarted() const { return started_; }
  bool isClosing() const { return closing_; }
  bool hasReportedClosed() const { return reported_; }
  bool isBeingDestroyed() const { return destroying_; }
  bool isAnimating() const { return !slide_.isNull(); }

  // Slides out, then reports closed. Nothing when already closing.
  void dismiss();
  // Its time is over (the bar's timer calls this).
  void runOut();

  int heightFor(int width) const;

  // Whether presses go through to the text fields under the bar (true; the
  // quantity keypad, a panel of keys, keeps them).
  void setLetsFieldsThrough(bool through) { letsFieldsThrough_ = through; }

 signals:
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  friend class ToastQueue;

  // The queue gives the bar its turn: it slides down to `top` (below a top
  // bar, at `top` > 0, it shows and hides in place instead, so it never
  // passes over the bar's icons) and its time starts.
  void start(int top, int slideMs);
  void finish();
  void report();
  // The widget under the bar at `pos` (the bar's own) when it belongs to a
  // text field, which then takes the focus; else null.
  QWidget* fieldWidgetBelow(const QPoint& pos);
  // Hands the event to the field under the bar when it goes there (a press on
  // one, or what follows such a press); false otherwise.
  bool passToField(QMouseEvent* event);

  QWidget* content_ = nullptr;
  QColor background_;
  std::chrono::milliseconds duration_;
  QTimer timer_;
  QPointer<QPropertyAnimation> slide_;
  int slideMs_ = 200;
  bool started_ = false;
  bool closing_ = false;
  bool reported_ = false;
  bool destroying_ = false;
  bool dragging_ = false;
  bool letsFieldsThrough_ = true;
  QPointer<QWidget> passedTo_;
  int pressX_ = 0;
  int restX_ = 0;
};

}  // namespace zelvora
