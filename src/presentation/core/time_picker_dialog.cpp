#include "presentation/core/time_picker_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "core/translation_store.h"

namespace zelvora {

TimePickerDialog::TimePickerDialog(const QTime& opening, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TimePickerDialog"));
  auto* column = new QVBoxLayout(this);
  edit_ = new QTimeEdit(QTime(opening.hour(), opening.minute()), this);
  edit_->setDisplayFormat(QStringLiteral("HH:mm"));
  edit_->setAlignment(Qt::AlignCenter);
  QFont f = edit_->font();
  f.setPixelSize(24);
  edit_->setFont(f);
  column->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(QString::fromStdString(zelvora::tr("Annuler")),
                               QDialogButtonBox::RejectRole);
  ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

}  // namespace zelvora
