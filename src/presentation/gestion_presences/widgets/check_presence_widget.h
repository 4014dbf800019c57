#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "presentation/core/popover.h"
#include "presentation/gestion_presences/presence_day.h"

namespace zelvora {

class CheckPresenceController;

// The top bar's attendance control: the wrapped icon with a dot (red: time to
// check in; green: at work), and a pop-over with one button that records the
// arrival or the end of service. It needs a working internet connection.
class CheckPresenceWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDotSize = 12;
  static constexpr QSize kPopoverSize{140, 140};

  // Takes `child` over; loads today's record at once.
  explicit CheckPresenceWidget(QWidget* child, QWidget* parent = nullptr,
                               CheckPresenceController* controller = nullptr);

  CheckPresenceController* controller() const { return controller_; }
  // The dot shown now: none, red or green.
  CheckState dotState() const { return state_; }
  QWidget* dot() const { return dot_; }
  // The open pop-over's button, else nullptr.
  QPushButton* popoverButton() const { return button_; }

  // What a tap does: the connection check, then the pop-over.
  void tap();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> tapAsync();
  QCoro::Task<> pressButton();
  void updateDot();
  void openPopover();

  QWidget* child_ = nullptr;
  QWidget* dot_ = nullptr;
  CheckPresenceController* controller_ = nullptr;
  CheckState state_ = CheckState::none;
  QPointer<Popover> popover_;
  QPointer<QPushButton> button_;
};

// Puts the control around the attendance icon of every screen frame.
void installCheckPresence();

}  // namespace zelvora
