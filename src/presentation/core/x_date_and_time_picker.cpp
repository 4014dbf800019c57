/*
 * Shows a time, or a date and a time, in a raised field and runs the dialogs that change it. A tap
 * or a key reaches start(), which chains the date step into the time step, or goes straight to the
 * time step in time-only mode. Both steps write to the shared holder value_, whose changed signal
 * redraws the text, so neither sets the label itself. dialog_ holds the dialog now open; each step
 * clears it when its dialog finishes, and start() does nothing while it is set.
 */
#include "presentation/core/x_date_and_time_picker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/translation_store.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/date_format.h"
#include "presentation/core/date_picker_dialog.h"
#include "presentation/core/navigator.h"
#include "presentation/core/surface.h"
#include "presentation/core/time_picker_dialog.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

const QColor kPlaceholder(0xC2, 0xC3, 0xC9);

QDate dayOf(const DateTime& d) {
  const DateTimeFields f = d.fields();
  return QDate(f.year, f.month, f.day);
}

// Changes one role in a copy of the label's palette, so its other colours stay as they were.
void setTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

XDateAndTimePicker::XDateAndTimePicker(Changed onChanged, std::optional<DateTime> initialDate,
                                       bool timeOnly, const QString& label, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      initialDate_(initialDate),
      timeOnly_(timeOnly),
      value_(std::make_shared<Holder>(initialDate)) {
  setObjectName(QStringLiteral("XDateAndTimePicker"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  // The bottom margin is 3 px larger than the top one, the same as the elevation paintEvent draws
  // with.
  column->setContentsMargins(6, 5, 6, 8);
  column->setSpacing(2);
  label_ = new QLabel(label, this);
  label_->setObjectName(QStringLiteral("label"));
  QFont small = label_->font();
  small.setPixelSize(12);
  label_->setFont(small);
  setTextColor(label_, zelvora::palette::kDark);
  column->addWidget(label_);
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("value"));
  row->addWidget(text_, 1);
  icon_ = new QLabel(this);
  icon_->setPixmap(AppIcons::glyph(timeOnly_ ? Glyph::clockOutlined : Glyph::calendar,
                                   QColor(0x22, 0x25, 0x33), 20));
  row->addWidget(icon_);
  column->addLayout(row);
  // Lets mouse events through to the field, so a release over a label still arrives in
  // mouseReleaseEvent, in the field's own coordinates.
  for (QWidget* w : {static_cast<QWidget*>(label_), static_cast<QWidget*>(text_),
                     static_cast<QWidget*>(icon_)}) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The holder can outlive the field through a ValueMap kept elsewhere; with this as the receiver,
  // the connection ends with the field.
  connect(value_.get(), &ObservableBase::changed, this, &XDateAndTimePicker::redraw);
  // The initial value was put in the holder before the connection existed, so the first text has
  // to be drawn by hand.
  redraw();
}

QString XDateAndTimePicker::isOnly() const {
  return QString::fromStdString(zelvora::tr(timeOnly_ ? "heure" : "date et heure"));
}

QString XDateAndTimePicker::dateTypeShow() const {
  if (!value_->value()) return {};
  const DateTime& v = *value_->value();
  const DateTimeFields f = v.fields();
  // The hour is not padded, the minute is padded to two digits: 9 and 5 give "9:05".
  const QString time = QStringLiteral("%1:%2").arg(f.hour).arg(f.minute, 2, 10, QLatin1Char('0'));
  if (timeOnly_) return time;
  return QString::fromStdString(getLocalFormatDate().format(v)) + QLatin1Char(' ') + time;
}

QString XDateAndTimePicker::shownText() const { return text_->text(); }

void XDateAndTimePicker::redraw() {
  const bool empty = !value_->value().has_value();
  const QString text = empty ? isOnly() : dateTypeShow();
  text_->setText(text);
  setTextColor(text_, empty ? kPlaceholder : zelvora::palette::kDark);
  update();
}

void XDateAndTimePicker::start() {
  if (dialog_) return;
  // The time shown before the tap: a date chosen meanwhile does not move it.
  const QTime shown = fieldTime();
  if (timeOnly_) {
    timeStep(shown);
  } else {
    pickDate([this, shown] { timeStep(shown); });
  }
}

QTime XDateAndTimePicker::fieldTime() const {
  const DateTimeFields at = (value_->value() ? *value_->value() : Clock::now()).fields();
  return QTime(at.hour, at.minute);
}

void XDateAndTimePicker::opened(QDialog* dialog) {
  dialog_ = dialog;
  // Qt defers this deletion to the event loop, so the finished handlers can still read the chosen
  // date or time from the dialog.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Closing through the navigator rejects the dialog, so it takes the same path through finished
  // as a dismissal by the user.
  Navigator::instance().pushOverlay(dialog, [dialog] { dialog->reject(); });
  // Connected after the step's own handler, so when the date step ends the time dialog is already
  // pushed by the time the date dialog is removed. The removal therefore has to name its dialog.
  connect(dialog, &QDialog::finished, dialog,
          [dialog] { Navigator::instance().removeOverlay(dialog); });
  dialog->open();
}

void XDateAndTimePicker::pickDate(std::function<void()> then) {
  // Opens on the initial date, never on the last chosen one.
  const QDate opening = dayOf(initialDate_ ? *initialDate_ : Clock::now());
  auto* dialog = new DatePickerDialog(opening, this);
  connect(dialog, &QDialog::finished, this, [this, dialog, then = std::move(then)](int result) {
    // Cleared before then() runs, because then() may open the time dialog and store it in dialog_;
    // clearing later would lose track of it.
    dialog_ = nullptr;
    if (result == QDialog::Accepted) {
      const QDate d = dialog->selectedDate();
      value_->set(DateTime::local(d.year(), d.month(), d.day()));
    }
    if (then) then();
  });
  opened(dialog);
}

void XDateAndTimePicker::timePiker() { timeStep(fieldTime()); }

void XDateAndTimePicker::timeStep(QTime opening) {
  auto* dialog = new TimePickerDialog(opening, this);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    dialog_ = nullptr;
    if (result != QDialog::Accepted) return;
    const QTime chosen = dialog->time();
    // The day of the value; today when there is none yet.
    const DateTimeFields day = (value_->value() ? *value_->value() : Clock::now()).fields();
    // Keeps the day and replaces the time: 7 March 2024 9:05 with 14:30 chosen becomes 7 March
    // 2024 14:30.
    value_->set(DateTime::local(day.year, day.month, day.day, chosen.hour(), chosen.minute()));
    map_ = ValueMap{value_, QTime(chosen.hour(), chosen.minute())};
    unsaved_input::setHeld(this, true);
    // Runs last, so the action finds the value, the map and the held mark already set.
    if (onChanged_) onChanged_(*map_);
  });
  opened(dialog);
}

void XDateAndTimePicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Surface::Style style;
  QColor fill = AppColors::primaryMain.toQColor();
  fill.setAlphaF(0.7f);
  style.fill = fill;
  style.border = AppColors::primaryMain.toQColor();
  style.borderWidth = 1;
  style.corners = Corners::all(8);
  style.elevation = 3;
  Surface::paint(p, rect(), style);
}

void XDateAndTimePicker::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the field, so a press dragged off it opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    start();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void XDateAndTimePicker::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    start();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zelvora
