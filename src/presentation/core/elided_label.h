#pragma once

#include <QLabel>

namespace zelvora {

// A label of at most `maxLines` lines, wrapped at words, whose last line ends
// with an ellipsis when the text does not fit.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  QString fullText() const { return full_; }
  // The text as drawn, ellipsis included.
  QString shownText() const { return text(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void elide();

  QString full_;
  int maxLines_ = 1;
};

}  // namespace zelvora
