/*
 * Lays out a centred 24-hour time field above the button pair shared with the date dialog, and
 * keeps pointers to both buttons.
 */
#include "presentation/core/time_picker_dialog.h"

#include <QVBoxLayout>

#include "presentation/core/date_picker_dialog.h"

namespace zelvora {

TimePickerDialog::TimePickerDialog(const QTime& opening, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TimePickerDialog"));
  auto* column = new QVBoxLayout(this);
  // Rebuilding the time drops its seconds: 14:35:42 opens as 14:35:00.
  edit_ = new QTimeEdit(QTime(opening.hour(), opening.minute()), this);
  edit_->setDisplayFormat(QStringLiteral("HH:mm"));
  edit_->setAlignment(Qt::AlignCenter);
  QFont f = edit_->font();
  f.setPixelSize(24);
  edit_->setFont(f);
  column->addWidget(edit_);
  const PickerButtons buttons = addPickerButtons(this, column);
  cancel_ = buttons.cancel;
  ok_ = buttons.ok;
}

}  // namespace zelvora
