#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "presentation/main/window_size.h"

class QStackedWidget;

namespace zelvora {

class Router;

// The root window: the page stack under the loading overlay and the toasts,
// opened on the start page. On desktops at a comfortable size, never below the
// minimum: where the system makes it smaller all the same, the pages keep the
// minimum and scroll. On phones as large as the screen.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(const std::string& startPage, QWidget* parent = nullptr);
  ~MainWindow() override;

  Router& router() { return *router_; }

  static constexpr QSize minimumWindowSize = kMinimumWindowSize;
  // 1280 x 800 within the screen's free area, and never below the minimum.
  static QSize openingSize(QSize available);

 private:
  QStackedWidget* pages_;
  std::unique_ptr<Router> router_;
};

}  // namespace zelvora
