#pragma once

#include <QString>
#include <functional>

#include "presentation/core/barrier.h"

class QHBoxLayout;
class QVBoxLayout;

namespace zelvora {

// A centred card over the dimmed window: a bold title, the caller's content
// and a row of buttons. A tap beside it (never on it), Escape and the close
// step close it.
class CommandeDialog : public Barrier {
  Q_OBJECT

 public:
  QWidget* card() const { return card_; }

 signals:
  void finished();

 protected:
  // `width` of the card; its height is `heightShare` of the window's.
  CommandeDialog(QWidget* host, const QString& title, int width, double heightShare);

  QVBoxLayout* content() const { return content_; }
  // A scrolling column (its widget named "rows", in the card's white) that
  // fills the rest of the content; rows go into the column returned.
  QVBoxLayout* addRows(int spacing);
  QHBoxLayout* buttons() const { return buttons_; }
  void place() override;
  // The dimmed window, and the card's raised box.
  void paintEvent(QPaintEvent* event) override;
  void closed() override { emit finished(); }

 private:
  QWidget* card_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
  int width_;
  double heightShare_;
};

// Gives a scrolling area of a dialog the card's white.
void whiteBackground(QWidget* scrollArea);

// The window a dialog opens over: `host`'s, else the active one.
QWidget* dialogWindow(QWidget* host);

}  // namespace zelvora
