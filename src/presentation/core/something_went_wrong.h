#pragma once

#include <QLabel>
#include <QWidget>

#include "presentation/core/reusable_primary_button.h"

namespace zelvora {

// The full-page error of a document that could not be built; "Fermer" runs
// the close step.
class SomethingWentWrong : public QWidget {
  Q_OBJECT

 public:
  explicit SomethingWentWrong(QWidget* parent = nullptr);

  ReusablePrimaryButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* heading_ = nullptr;
  QLabel* message_ = nullptr;
  ReusablePrimaryButton* close_ = nullptr;
};

}  // namespace zelvora
