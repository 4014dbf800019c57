#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include "core/platform.h"

namespace zelvora {

// Shows one of three layouts: the desktop one on a desktop; on a phone the
// tablet one from a screen width of 850, the phone one below. The width is
// the window's (the screen the application has), not the space given here.
class Responsive : public QWidget {
  Q_OBJECT

 public:
  enum class Layout { phone, tablet, desktop };

  static constexpr int kTabletWidth = 850;

  Responsive(QWidget* phone, QWidget* tablet, QWidget* desktop, QWidget* parent = nullptr);

  static Layout layoutFor(PlatformKind kind, int screenWidth);

  Layout current() const { return current_; }
  QWidget* currentWidget() const { return stack_->currentWidget(); }
  // Chooses again from the platform and the window's width.
  void choose();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow();

  QStackedLayout* stack_ = nullptr;
  QWidget* layouts_[3] = {};
  Layout current_ = Layout::desktop;
  QPointer<QWidget> window_;
};

}  // namespace zelvora
