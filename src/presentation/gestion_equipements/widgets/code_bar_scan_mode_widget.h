#pragma once

#include <QWidget>
#include <functional>

namespace zelvora {

class Popover;

// The scan-mode chooser of the product form's code field on phones: a tap on
// its child opens, below it, "Scanner pour l'ordinateur", "Scanner pour mon
// appareil" and the red "Annuler". A choice closes the chooser, then runs.
class CodeBarScanModeWidget : public QWidget {
  Q_OBJECT

 public:
  CodeBarScanModeWidget(std::function<void()> onScanForDevice,
                        std::function<void()> onScanForComputer, QWidget* child,
                        QWidget* parent = nullptr);

  // Opens the chooser, as a tap does.
  Popover* open();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onScanForDevice_;
  std::function<void()> onScanForComputer_;
};

}  // namespace zelvora
