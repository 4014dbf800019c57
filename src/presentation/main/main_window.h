#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

class QStackedWidget;

namespace zelvora {

class Router;

// The root window: the page stack under the loading overlay and the toasts,
// opened on the start page.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(const std::string& startPage, QWidget* parent = nullptr);
  ~MainWindow() override;

  Router& router() { return *router_; }

 private:
  QStackedWidget* pages_;
  std::unique_ptr<Router> router_;
};

}  // namespace zelvora
