/*
 * Gives the current time from one process-wide replaceable source, or from the system clock when
 * that source is empty. ScopedClock sets the source and its destructor empties it, not restoring
 * an earlier one, so an inner scope's end also ends the outer scope's effect.
 */
#include "core/clock.h"

#include <chrono>
#include <utility>

namespace zelvora {
namespace {

Clock::Source& source() {
  static Clock::Source s;
  return s;
}

}  // namespace

DateTime Clock::now() {
  if (const auto& s = source()) return s();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return DateTime::fromMicrosecondsSinceEpoch(us, false);
}

void Clock::setSource(Source s) { source() = std::move(s); }

ScopedClock::ScopedClock(DateTime fixed) { Clock::setSource([fixed] { return fixed; }); }
ScopedClock::ScopedClock(Clock::Source s) { Clock::setSource(std::move(s)); }
ScopedClock::~ScopedClock() { Clock::setSource({}); }

}  // namespace zelvora
