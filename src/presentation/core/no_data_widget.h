#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/page_controller.h"
#include "presentation/core/x_button.h"

namespace zelvora {

// The empty state of a list: "Pas de données" at the largest size from 12 up
// to 20 (phones) or 30 that fits the room its box gives it, and "Réessayer",
// which starts the page's controller again under the loading overlay. It asks
// for the room of the text at the largest size, so its height never depends
// on the size the text is drawn at.
class NoDataWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NoDataWidget(PageController* controller, QWidget* parent = nullptr);

  XButton* retryButton() const { return retry_; }
  QLabel* textLabel() const { return text_; }
  int textPixelSize() const { return text_->font().pixelSize(); }

  // The largest size from 12 up to `base`, in steps of 1, at which `text`
  // wrapped to `space` fits it; 12 when none does.
  static int fittingPixelSize(const QString& text, QFont font, QSize space, int base);

 private:
  void retry();

  QPointer<PageController> controller_;
  QWidget* box_ = nullptr;
  QLabel* text_ = nullptr;
  XButton* retry_ = nullptr;
};

}  // namespace zelvora
