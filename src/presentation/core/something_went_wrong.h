#pragma once

#include <QWidget>

#include "presentation/core/error_page.h"

namespace zelvora {

// The full-page error of a document that could not be built; "Fermer" runs
// the close step.
class SomethingWentWrong : public ErrorPage {
  Q_OBJECT

 public:
  explicit SomethingWentWrong(QWidget* parent = nullptr);

  ReusablePrimaryButton* closeButton() const { return button(); }
};

}  // namespace zelvora
