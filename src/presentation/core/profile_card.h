#pragma once

#include <QLabel>
#include <QWidget>

#include "presentation/core/network_image.h"

namespace zelvora {

// The current user in the top bar: photo (or the application's logo), on a
// desktop the first and last name, and a chevron; a tap opens "/profile".
class ProfileCard : public QWidget {
  Q_OBJECT

 public:
  explicit ProfileCard(QWidget* parent = nullptr);

  // Reads the current user again.
  void refresh();

  NetworkImage* photo() const { return photo_; }
  // nullptr on phones.
  QLabel* nameLabel() const { return name_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  NetworkImage* photo_ = nullptr;
  QLabel* name_ = nullptr;
};

}  // namespace zelvora
