#pragma once

#include <functional>

#include "core/date_time.h"

namespace zelvora {

// Every read of the current time goes through here so tests can set it.
class Clock {
 public:
  using Source = std::function<DateTime()>;

  // Local date-time of now.
  static DateTime now();
  // Replaces the time source; an empty function restores the system clock.
  static void setSource(Source source);
};

// Fixes the clock for a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(DateTime fixed);
  explicit ScopedClock(Clock::Source source);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace zelvora
