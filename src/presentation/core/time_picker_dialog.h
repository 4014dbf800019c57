/*
 * Declares a modal-style dialog around one time field, whose value the caller reads back from the
 * dialog itself.
 */
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>

namespace zelvora {

// The time dialog: hours and minutes, "Annuler" and "OK".
class TimePickerDialog : public QDialog {
  Q_OBJECT

 public:
  TimePickerDialog(const QTime& opening, QWidget* parent = nullptr);

  // Reads the field directly, whether or not the dialog was accepted, so check the result first.
  QTime time() const { return edit_->time(); }
  QTimeEdit* timeEdit() const { return edit_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QTimeEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zelvora
