#pragma once

#include <QWidget>

namespace zelvora {

// The page shown for a route that names no page.
class NotFound404Error : public QWidget {
  Q_OBJECT

 public:
  explicit NotFound404Error(QWidget* parent = nullptr);
};

}  // namespace zelvora
