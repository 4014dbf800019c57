/*
 * Tells a code typed by a keyboard-like reader from a person's typing by the time between keys.
 * Printable keys go through key(), which joins each one to the text so far or starts again after a
 * long gap; Enter goes through enter(), which gives the text out. Both ask goesOn(), measured from
 * the last printable key.
 */
#include "presentation/vente/reader_burst.h"

#include <QKeyEvent>

#include "core/clock.h"

namespace zelvora {

bool ReaderBurst::isEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

std::int64_t ReaderBurst::timeOf(const QKeyEvent& event) {
  const quint64 stamp = event.timestamp();
  if (stamp != 0) return static_cast<std::int64_t>(stamp);
  return Clock::now().millisecondsSinceEpoch();
}

// The gap counts in both directions: with the last key at 1000, 900 to 1100 goes on and 1101 does
// not.
bool ReaderBurst::goesOn(std::int64_t at) const {
  if (typed_.isEmpty()) return false;
  const std::int64_t gap = at - last_;
  return gap >= -kGapMs && gap <= kGapMs;
}

ReaderBurst::Step ReaderBurst::key(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      return Step::ignored;
    default:
      break;
  }
  const QString text = event.text();
  const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                         !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (!printable) {
    typed_.clear();
    return Step::ended;
  }
  const std::int64_t at = timeOf(event);
  const bool goingOn = goesOn(at);
  if (!goingOn) typed_.clear();
  typed_ += text;
  last_ = at;
  return goingOn ? Step::joined : Step::started;
}

QString ReaderBurst::enter(const QKeyEvent& event) {
  const QString code = goesOn(timeOf(event)) ? typed_ : QString();
  typed_.clear();
  return code;
}

}  // namespace zelvora
