#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "presentation/core/reusable_primary_button.h"
#include "presentation/core/router.h"

namespace zelvora {

// The page shown for a route that names no page: "Dead End" over a picture,
// and "Home", which takes the user back to the start page.
class NotFound404Error : public QWidget {
  Q_OBJECT

 public:
  // `router` is the one that opened the page; the application's when none.
  explicit NotFound404Error(Router* router = nullptr, QWidget* parent = nullptr);

  ReusablePrimaryButton* homeButton() const { return home_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void goHome();

  QPointer<Router> router_;
  QLabel* heading_ = nullptr;
  QLabel* message_ = nullptr;
  ReusablePrimaryButton* home_ = nullptr;
};

}  // namespace zelvora
