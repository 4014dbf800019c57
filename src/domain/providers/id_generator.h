#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/date_time.h"

namespace zelvora {

// Record ids: the milliseconds elapsed since 2023-04-16 17:52 local time, but
// never at or below an id already given on this device, also after a restart
// or when the clock or the time zone moved back. Ids asked within one
// millisecond follow each other (+1).
//
// The mark kept on disk is a little ahead of the last id given (one write per
// second of ids at most); after a restart ids start above it.
class IdGenerator {
 public:
  // How far ahead of the last id the kept mark is set.
  static constexpr std::int64_t kMarkAheadMs = 1000;
  // The highest id (2^53 - 1: ids stay exact in every JSON reader, and the
  // clock reaches it in some 285,000 years); past it next() throws.
  static constexpr std::int64_t kMaxId = (std::int64_t{1} << 53) - 1;
  // The highest mark read back, which leaves room for one id above it; a
  // higher one, as a non-numeric one, is ignored.
  static constexpr std::int64_t kMaxMark = kMaxId - 1;

  // Keeps its mark in the INI file `stateFile`.
  explicit IdGenerator(const QString& stateFile);
  IdGenerator(const IdGenerator&) = delete;
  IdGenerator& operator=(const IdGenerator&) = delete;

  // "<application config directory>/record-ids.ini": apart from the preferences,
  // so that clearing them at logout keeps the mark.
  static QString defaultStateFile();
  // The generator registered in the service locator (one over the default
  // file is registered on first use).
  static std::shared_ptr<IdGenerator> shared();

  // |(|now ms| - |2023-04-16 17:52 local ms|)|, milliseconds truncated.
  static std::int64_t elapsedSinceOrigin(const DateTime& now);

  std::int64_t next();

 private:
  QSettings settings_;
  std::int64_t last_ = 0;
  std::int64_t mark_ = 0;
};

// A new record id from the shared generator.
std::int64_t getId();
// A random integer from 1 to 99.
int getRId();

}  // namespace zelvora
