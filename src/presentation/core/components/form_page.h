#pragma once

#include <QWidget>

namespace zelvora {

// The body of a full-page form. Phones: the form takes the whole width.
// Desktops: a light box, centred, a share of the window's width (the window
// divided by `boxDivisor`), holding the form (the window divided by
// `formDivisor`, centred; the whole box without one). The page scrolls.
class FormPage : public QWidget {
  Q_OBJECT

 public:
  struct Shares {
    double boxDivisor = 2.7;
    double formDivisor = 0;  // 0: the form fills the box
  };

  // `boxName` names the box (its style sheet selector).
  FormPage(QWidget* form, const QString& boxName, Shares shares, QWidget* parent = nullptr);

  QWidget* box() const { return box_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Shares shares_;
  QWidget* form_ = nullptr;
  QWidget* box_ = nullptr;
};

}  // namespace zelvora
