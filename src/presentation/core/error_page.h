#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

#include "presentation/core/reusable_primary_button.h"

namespace zelvora {

// A full-page error: a picture covering the page, a heading and a message
// above one primary button, all placed from the page's bottom.
class ErrorPage : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QString picture;  // an asset path
    QString heading;
    QString message;
    QColor messageInk;
    Qt::Alignment messageAlignment = Qt::AlignLeft;
    QString buttonText;
    QString buttonName;
    // Left edges of the heading, the message and the button; the button ends
    // `buttonRightMargin` from the right edge.
    int headingLeft = 30;
    int messageLeft = 30;
    int buttonLeft = 30;
    int buttonRightMargin = 250;
  };

  ReusablePrimaryButton* button() const { return button_; }

 protected:
  ErrorPage(Look look, std::function<void()> onButton, QWidget* parent);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Look look_;
  QLabel* heading_ = nullptr;
  QLabel* message_ = nullptr;
  ReusablePrimaryButton* button_ = nullptr;
};

}  // namespace zelvora
