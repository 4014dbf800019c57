#pragma once

#include <QPointer>
#include <QWidget>

#include "presentation/core/error_page.h"
#include "presentation/core/router.h"

namespace zelvora {

// The page shown for a route that names no page: "Dead End" over a picture,
// and "Home", which takes the user back to the start page.
class NotFound404Error : public ErrorPage {
  Q_OBJECT

 public:
  // `router` is the one that opened the page; the application's when none.
  explicit NotFound404Error(Router* router = nullptr, QWidget* parent = nullptr);

  ReusablePrimaryButton* homeButton() const { return button(); }

 private:
  void goHome();

  QPointer<Router> router_;
};

}  // namespace zelvora
