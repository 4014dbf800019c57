#pragma once

#include <QColor>
#include <QWidget>

namespace zelvora {

enum class SideSheetSide { left, right };

// A panel along one side of the window over a dimmed barrier. A tap on the
// barrier closes it; it lies above the pages, so the close step closes it too.
class SideSheet : public QWidget {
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
  void dismiss();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SideSheet(QWidget* window, QWidget* content, Options options);
  void place();

  Options options_;
  QWidget* panel_ = nullptr;
  bool closed_ = false;
};

}  // namespace zelvora
