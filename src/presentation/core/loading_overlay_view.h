#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace zelvora {

// The overlay's drawing: the page behind darkened with black at 50 %, and a
// light box with a turning indicator and the status text; or, for a short
// message, the box at the top (with a red warning sign for an error).
class LoadingOverlayView : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { progress, message, error };

  explicit LoadingOverlayView(QWidget* host);

  // With `cancellable`, an "Annuler" button under the text.
  void showProgress(const QString& text, bool cancellable = false);
  void showMessage(const QString& text, Mode mode);

  Mode mode() const { return mode_; }
  QString text() const { return text_->text(); }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  // A tap on an error message.
  void tapped();
  // The cancel button was pressed.
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Indicator;

  void layoutBox();

  Mode mode_ = Mode::progress;
  QWidget* box_ = nullptr;
  Indicator* indicator_ = nullptr;
  QLabel* sign_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zelvora
