#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace zelvora {

// Enter (or Return) in a form that has one main button: a focused button of
// the form is pressed, otherwise the main button. Keys a field uses itself
// (a suggestion box, a multi-line text) never get here.
class SubmitOnEnter final : public QObject {
 public:
  // Watches `form`; lives as long as it.
  static SubmitOnEnter* install(QWidget* form, QAbstractButton* mainButton);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SubmitOnEnter(QWidget* form, QAbstractButton* mainButton);

  QPointer<QAbstractButton> main_;
};

}  // namespace zelvora
