#pragma once

#include <QString>
#include <QWidget>

namespace zelvora {

// Stands in for a page whose screen is not built yet: the page's title.
class PlaceholderScreen : public QWidget {
  Q_OBJECT

 public:
  explicit PlaceholderScreen(const QString& title, QWidget* parent = nullptr);

  QString title() const { return title_; }

 private:
  QString title_;
};

}  // namespace zelvora
