/*
 * Adapts the controller's task list to the calendar's index-based interface. Each getter looks the
 * task up again and fills in a default for a missing field, so the calendar handles no optionals.
 * Indexes must lie below appointmentCount, and both lists must outlive this object, which holds
 * references.
 */
#include "presentation/gestion_taches/tache_data_source.h"

#include "core/clock.h"
#include "presentation/core/hex_color.h"

namespace zelvora {

QString TacheDataSource::subject(int index) const {
  return QString::fromStdString(at(index).label.value_or(""));
}

DateTime TacheDataSource::startTime(int index) const {
  // The clock is read on each call, so a task without a start moves with the present time.
  return at(index).startAt.value_or(Clock::now()).toLocal();
}

DateTime TacheDataSource::endTime(int index) const {
  const Tache& t = at(index);
  if (t.endAt) return t.endAt->toLocal();
  return t.startAt.value_or(Clock::now()).toLocal();
}

bool TacheDataSource::isAllDay(int index) const { return at(index).isAllDay.value_or(false); }

QColor TacheDataSource::color(int index) const {
  const Tache& t = at(index);
  if (!t.employeAccount || !t.employeAccount->color) return QColor(Qt::black);
  return HexColor::fromHex(*t.employeAccount->color).toQColor();
}

QString TacheDataSource::notes(int index) const {
  return QString::fromStdString(at(index).description.value_or(""));
}

std::vector<std::int64_t> TacheDataSource::resourceIds(int index) const {
  const Tache& t = at(index);
  return {t.employeAccount ? t.employeAccount->id.value_or(0) : 0};
}

}  // namespace zelvora
