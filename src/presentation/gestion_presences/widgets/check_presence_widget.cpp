/*
 * Shows the attendance state as a dot on a wrapped icon and turns a click into a recorded arrival
 * or departure. The controller's presenceChanged signal drives the dot. A click checks the
 * connection, opens the pop-over, and its button asks the controller to mark the presence before
 * the pop-over closes. These steps are detached coroutines, so the widget can be destroyed while
 * one is suspended, and each checks a QPointer to itself before touching members again.
 */
#include "presentation/gestion_presences/widgets/check_presence_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/log.h"
#include "core/translation_store.h"
#include "domain/models/console_text.h"
#include "domain/providers/repository_frame.h"
#include "platform/network/connectivity_probe.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/popover.h"
#include "presentation/gestion_presences/controllers/check_presence_controller.h"
#include "presentation/main/frame_slots.h"

namespace zelvora {

namespace {

// The radius of 6 is half of kDotSize, which makes the square widget a circle.
QString dotStyle(CheckState state, bool checkedIn) {
  (void)state;
  const QString color = checkedIn ? QStringLiteral("rgba(76, 175, 80, 230)")
                                  : QStringLiteral("rgba(244, 67, 54, 230)");
  return QStringLiteral("background: %1; border-radius: 6px;").arg(color);
}

}  // namespace

CheckPresenceWidget::CheckPresenceWidget(QWidget* child, QWidget* parent,
                                         CheckPresenceController* controller)
    : QWidget(parent), child_(child) {
  setObjectName(QStringLiteral("checkPresence"));
  controller_ = controller ? controller : new CheckPresenceController(nullptr, this);
  // A controller passed in is reparented, so the widget owns its controller in both cases.
  if (controller) controller->setParent(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  child_->setParent(this);
  // The icon lets mouse events through, so a click on it arrives in this widget's
  // mouseReleaseEvent.
  child_->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(child_);
  setCursor(Qt::PointingHandCursor);
  // The dot stays out of the layout and is positioned by hand, so it overlaps the icon instead of
  // taking space beside it.
  dot_ = new QWidget(this);
  dot_->setObjectName(QStringLiteral("dot"));
  dot_->setFixedSize(kDotSize, kDotSize);
  dot_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dot_->hide();
  // Connected before init starts, so a signal sent during the loading is not missed.
  connect(controller_, &CheckPresenceController::presenceChanged, this,
          &CheckPresenceWidget::updateDot);
  startDetached(controller_->init(), "CheckPresenceWidget init");
}

void CheckPresenceWidget::updateDot() {
  state_ = controller_->checkState();
  if (state_ == CheckState::none) {
    dot_->hide();
    return;
  }
  dot_->setStyleSheet(dotStyle(state_, controller_->presence().checkInAt.has_value()));
  // Aligns the dot with the top right corner: a width of 40 puts it at x = 28.
  dot_->move(width() - kDotSize, 0);
  dot_->raise();
  dot_->show();
}

void CheckPresenceWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Moved even while hidden, because the corner shifts with the width.
  dot_->move(width() - kDotSize, 0);
}

void CheckPresenceWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A press released outside the widget does not count as a tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
  QWidget::mouseReleaseEvent(event);
}

void CheckPresenceWidget::tap() { startDetached(tapAsync(), "CheckPresenceWidget tap"); }

QCoro::Task<> CheckPresenceWidget::tapAsync() {
  QPointer<CheckPresenceWidget> self(this);
  // The local shared pointer keeps the probe alive while the coroutine is suspended.
  const std::shared_ptr<ConnectivityProbe> probe = connectivityProbe();
  const bool online = co_await probe->isConnected();
  if (!self) co_return;
  if (!online) {
    logLine("No internet :( Reason:");
    CustomToast::errorToast(QString::fromStdString(zelvora::tr("Pas de connection internet")));
    co_return;
  }
  openPopover();
}

void CheckPresenceWidget::openPopover() {
  // Allows one pop-over at a time. The QPointer turns null once the pop-over is destroyed, which
  // lets the next tap open a new one.
  if (popover_) return;
  auto* tile = new QWidget;
  tile->setObjectName(QStringLiteral("checkPresenceTile"));
  tile->setFixedSize(130, 130);
  tile->setStyleSheet(QStringLiteral(
      "#checkPresenceTile { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
      "stop:0 #E8EEF9, stop:1 #C9D6F0); border-radius: 8px; }"));
  auto* layout = new QVBoxLayout(tile);
  layout->setContentsMargins(8, 8, 8, 8);
  // The text is chosen at opening and does not follow later changes of the record.
  const bool checkedIn = controller_->presence().checkInAt.has_value();
  const char* text = checkedIn ? "Cliquer ici pour marquer la fin du service"
                               : "Cliquer ici pour marquer votre arrivée";
  auto* button = new QPushButton(tile);
  button->setObjectName(QStringLiteral("checkPresenceButton"));
  button->setCursor(Qt::PointingHandCursor);
  // A push button's text does not wrap: a label inside it does.
  auto* label = new QLabel(QString::fromStdString(zelvora::tr(text)), button);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  // Clicks on the label must reach the button below it, which emits the clicked signal.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font = label->font();
  font.setBold(true);
  font.setPixelSize(12);
  label->setFont(font);
  auto* inner = new QVBoxLayout(button);
  inner->setContentsMargins(6, 6, 6, 6);
  inner->addWidget(label);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { background: rgba(255, 255, 255, 200); border: 1px solid #131313; "
      "border-radius: 6px; }"));
  button->setMinimumHeight(96);
  layout->addWidget(button, 1);
  connect(button, &QPushButton::clicked, this,
          [this] { startDetached(pressButton(), "CheckPresenceWidget mark"); });
  // Held as a QPointer, so popoverButton gives nullptr once the button is destroyed.
  button_ = button;
  popover_ = Popover::open(this, tile, Popover::Options{.size = kPopoverSize,
                                                        .direction = Popover::Direction::below,
                                                        .onClose = {}});
}

QCoro::Task<> CheckPresenceWidget::pressButton() {
  QPointer<CheckPresenceWidget> self(this);
  QPointer<CheckPresenceController> controller(controller_);
  // Disabled before the wait, so a second click cannot start another marking while the first is
  // running.
  if (button_) button_->setEnabled(false);
  co_await controller_->markPresence();
  if (!self) co_return;
  // The button is not enabled again; a later opening builds a new one.
  if (popover_) popover_->dismiss();
}

// Registers a factory, so the frame slots decide when a control is made. No controller is passed,
// so each control creates its own and loads its own record.
void installCheckPresence() {
  FrameSlots::instance().setCheckPresenceWidget(
      [](QWidget* icon) -> QWidget* { return new CheckPresenceWidget(icon); });
}

}  // namespace zelvora
