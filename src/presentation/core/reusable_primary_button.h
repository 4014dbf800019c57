#pragma once

#include <QAbstractButton>
#include <functional>

namespace zelvora {

// The large button of the error pages: black, half as wide as the window and
// 40 high, corners of 30, the label in capitals in white.
class ReusablePrimaryButton : public QAbstractButton {
  Q_OBJECT

 public:
  ReusablePrimaryButton(const QString& label, std::function<void()> onTap,
                        QWidget* parent = nullptr);

  QString label() const { return text(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> onTap_;
};

}  // namespace zelvora
