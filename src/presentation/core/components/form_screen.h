#pragma once

#include <QResizeEvent>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "core/platform.h"
#include "presentation/core/components/form_page.h"
#include "presentation/core/unsaved_input.h"

namespace zelvora {

// A feature's full-page form ("/x/create"): it keeps the feature's controller
// alive and holds the one form; a save closes the page. Subclasses build the
// form in their constructor and show it with `showInFormPage`, or lay it out
// themselves (`centreForm` for a card centred near the top).
template <class Controller, class Form>
class FormScreen : public QWidget {
 public:
  Form* form() const { return form_; }

 protected:
  explicit FormScreen(std::shared_ptr<Controller> controller, QWidget* parent = nullptr)
      : QWidget(parent), controller_(std::move(controller)) {
    unsaved_input::markForm(this);
  }

  // Fills the page with a FormPage holding `form`.
  void showInFormPage(Form* form, const QString& boxName, FormPage::Shares shares) {
    form_ = form;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new FormPage(form, boxName, shares));
  }

  // From now on, at every resize: on phones the form takes the whole page;
  // on desktops it is a card of a 2.7th of the window (at least `least`
  // wide), centred 10 px from the top, as tall as the form wants (at least
  // `leastHeight`) within the page.
  void centreForm(int least, int leastHeight) {
    least_ = least;
    leastHeight_ = leastHeight;
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (least_ == 0 || form_ == nullptr) return;
    if (Platform::isPhone()) {
      form_->setGeometry(rect());
      return;
    }
    const int w = std::min(width(), std::max(least_, static_cast<int>(window()->width() / 2.7)));
    const int h = std::min(height() - 20, std::max(form_->sizeHint().height(), leastHeight_));
    form_->setGeometry((width() - w) / 2, 10, w, h);
  }

  std::shared_ptr<Controller> controller_;
  Form* form_ = nullptr;

 private:
  int least_ = 0;  // 0: the subclass lays the form out
  int leastHeight_ = 0;
};

}  // namespace zelvora
