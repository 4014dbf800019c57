/*
 * Builds the date dialog from one calendar and a button row made by a helper that takes any dialog
 * and column. Both the OK button and the calendar's own activation end in accept(). selectedDate()
 * reads the calendar directly, so it also gives a day after Annuler; callers have to check the
 * dialog's result first.
 */
#include "presentation/core/date_picker_dialog.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

#include "core/translation_store.h"

namespace zelvora {

PickerButtons addPickerButtons(QDialog* dialog, QBoxLayout* column) {
  auto* buttons = new QDialogButtonBox(dialog);
  PickerButtons made;
  made.cancel = buttons->addButton(QStringLiteral("Annuler"),
                                   QDialogButtonBox::RejectRole);
  made.ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  column->addWidget(buttons);
  return made;
}

DatePickerDialog::DatePickerDialog(const QDate& opening, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DatePickerDialog"));
  // Month and day names in French, whatever the system's language.
  setLocale(QLocale(QLocale::French, QLocale::France));
  auto* column = new QVBoxLayout(this);
  // Created after setLocale because a child widget takes over its parent's locale.
  calendar_ = new QCalendarWidget(this);
  calendar_->setDateRange(firstDate(), lastDate());
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setFirstDayOfWeek(locale().firstDayOfWeek());  // Monday
  // An opening date out of range moves to the nearer end: 1900-05-03 opens on 1940-01-01.
  calendar_->setSelectedDate(std::clamp(opening, firstDate(), lastDate()));
  column->addWidget(calendar_);
  const PickerButtons buttons = addPickerButtons(this, column);
  cancel_ = buttons.cancel;
  ok_ = buttons.ok;
  connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
}

}  // namespace zelvora
