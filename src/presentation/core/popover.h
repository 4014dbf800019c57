#pragma once

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>

#include "presentation/core/app_colors.h"
#include "presentation/core/barrier.h"

namespace zelvora {

// Where a pop-over opens, and how it looks.
enum class PopoverDirection { below, above };

struct PopoverOptions {
  QSize size{200, 100};
  PopoverDirection direction = PopoverDirection::below;
  QColor background = AppColors::bgColor.toQColor();
  std::function<void()> onClose;
};

// A panel of a fixed size anchored to the control that opened it, over a
// dimmed barrier that covers the window. A tap on the barrier closes it; it
// lies above the pages, so the close step closes it too.
class Popover : public Barrier {
  Q_OBJECT

 public:
  using Direction = PopoverDirection;
  using Options = PopoverOptions;

  // Opens `content` (taken over) in a panel next to `anchor`.
  static Popover* open(QWidget* anchor, QWidget* content, Options options);

  QWidget* panel() const { return panel_; }
  Direction direction() const { return direction_; }

 protected:
  void place() override;
  // Runs the close action.
  void closed() override;

 private:
  Popover(QWidget* anchor, QWidget* content, Options options);

  QPointer<QWidget> anchor_;
  QWidget* panel_ = nullptr;
  QSize size_;
  Direction direction_;
  QColor background_;
  std::function<void()> onClose_;
};

}  // namespace zelvora
