#include "presentation/core/date_picker_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/translation_store.h"

namespace zelvora {

DatePickerDialog::DatePickerDialog(const QDate& opening, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DatePickerDialog"));
  auto* column = new QVBoxLayout(this);
  calendar_ = new QCalendarWidget(this);
  calendar_->setDateRange(firstDate(), lastDate());
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setSelectedDate(std::clamp(opening, firstDate(), lastDate()));
  column->addWidget(calendar_);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(QString::fromStdString(zelvora::tr("Annuler")),
                               QDialogButtonBox::RejectRole);
  ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
  column->addWidget(buttons);
}

}  // namespace zelvora
