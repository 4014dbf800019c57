#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

namespace zelvora {

// Stands in for a page whose screen is not built yet: the page's title, and a
// back arrow (also Alt+Left) that closes it, or leads to the start page when
// it is the only page open.
class PlaceholderScreen : public QWidget {
  Q_OBJECT

 public:
  explicit PlaceholderScreen(const QString& title, QWidget* parent = nullptr);

  QString title() const { return title_; }
  QToolButton* backButton() const { return back_; }
  // Leaves the page; false when there is nowhere to go.
  bool leave();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString title_;
  QToolButton* back_ = nullptr;
};

}  // namespace zelvora
