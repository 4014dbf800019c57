#pragma once

#include <QPointer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "presentation/core/popover.h"

namespace zelvora {

// A print icon that opens a short menu below it, 160 by 100 on a light
// background. The entries carry their own actions; the menu stays until the
// close step (or a tap beside it) closes it.
class PopoverMenuWidget : public QToolButton {
  Q_OBJECT

 public:
  using Entries = std::function<std::vector<QWidget*>()>;

  explicit PopoverMenuWidget(Entries entries, QWidget* parent = nullptr);

  Popover* popover() const { return popover_; }
  void openMenu();

 private:
  Entries entries_;
  QPointer<Popover> popover_;
};

}  // namespace zelvora
