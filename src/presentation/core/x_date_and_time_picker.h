#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/date_time.h"
#include "core/observable.h"

namespace zelvora {

// A field holding a time of day, or a date and a time. A tap opens the date
// dialog (not in time-only mode) and then the time dialog, on the time the
// field showed (now when it showed none); a chosen time sets
// the value and runs the change action with the value map. A dismissed
// dialog changes nothing and runs nothing. Without a day to take the time on
// (no initial date, no date chosen) the time goes on today.
class XDateAndTimePicker : public QWidget {
  Q_OBJECT

 public:
  using Holder = Observable<std::optional<DateTime>>;
  // "date": the field's own holder of its value (not a copy); "time": the
  // time of day chosen, hours and minutes.
  struct ValueMap {
    std::shared_ptr<Holder> date;
    QTime time;
  };
  using Changed = std::function<void(const ValueMap&)>;

  XDateAndTimePicker(Changed onChanged, std::optional<DateTime> initialDate, bool timeOnly,
                     const QString& label, QWidget* parent = nullptr);

  // A later initial date only moves the day the date dialog opens on; the
  // value stays.
  void setInitialDate(std::optional<DateTime> initialDate) { initialDate_ = initialDate; }

  const std::shared_ptr<Holder>& value() const { return value_; }
  const std::optional<ValueMap>& valueMap() const { return map_; }
  bool timeOnly() const { return timeOnly_; }

  // The date step, then `then` whatever its outcome.
  void pickDate(std::function<void()> then);
  // The time step, its dialog opening at the field's time (now without a value).
  void timePiker();
  // The text of the value: "9:05", or "07/03/2024 9:05".
  QString dateTypeShow() const;
  // The text without value: "heure" or "date et heure", translated.
  QString isOnly() const;
  // What the field shows now.
  QString shownText() const;

  // The date or time dialog open now, if any.
  QDialog* openDialog() const { return dialog_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void start();
  void timeStep(QTime opening);
  // The time of day of the value; the present one without a value.
  QTime fieldTime() const;
  void redraw();
  void opened(QDialog* dialog);

  Changed onChanged_;
  std::optional<DateTime> initialDate_;
  bool timeOnly_ = false;
  std::shared_ptr<Holder> value_;
  std::optional<ValueMap> map_;
  QLabel* label_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* icon_ = nullptr;
  QPointer<QDialog> dialog_;
};

}  // namespace zelvora
