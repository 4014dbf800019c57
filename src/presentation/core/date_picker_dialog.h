#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QPushButton>

class QBoxLayout;

namespace zelvora {

// The pickers' "Annuler" and "OK" row at the end of `column`: OK accepts
// `dialog`, Annuler rejects it.
struct PickerButtons {
  QPushButton* cancel = nullptr;
  QPushButton* ok = nullptr;
};
PickerButtons addPickerButtons(QDialog* dialog, QBoxLayout* column);

// The date dialog: a month calendar in French from 1940-01-01 to 2050-01-01,
// "Annuler" and "OK".
class DatePickerDialog : public QDialog {
  Q_OBJECT

 public:
  static QDate firstDate() { return QDate(1940, 1, 1); }
  static QDate lastDate() { return QDate(2050, 1, 1); }

  DatePickerDialog(const QDate& opening, QWidget* parent = nullptr);

  QDate selectedDate() const { return calendar_->selectedDate(); }
  QCalendarWidget* calendar() const { return calendar_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QCalendarWidget* calendar_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zelvora
