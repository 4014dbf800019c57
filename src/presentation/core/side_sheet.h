#pragma once

#include <QColor>
#include <QWidget>

#include "presentation/core/barrier.h"

namespace zelvora {

enum class SideSheetSide { left, right };

// A panel along one side of the window over a dimmed barrier. A tap on the
// barrier closes it; it lies above the pages, so the close step closes it too.
class SideSheet : public Barrier {
  Q_OBJECT

 public:
  struct Options {
    SideSheetSide side = SideSheetSide::left;
    int width = 300;
    int topSpace = 0;
    QColor background{0xF2, 0xF4, 0xF8};
  };

  // Opens `content` (taken over) over `host`'s window.
  static SideSheet* open(QWidget* host, QWidget* content, Options options);

  QWidget* panel() const { return panel_; }

 protected:
  void place() override;

 private:
  SideSheet(QWidget* window, QWidget* content, Options options);

  Options options_;
  QWidget* panel_ = nullptr;
};

}  // namespace zelvora
