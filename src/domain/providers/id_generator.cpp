#include "domain/providers/id_generator.h"

#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>

#include "core/clock.h"
#include "core/log.h"
#include "core/private_files.h"
#include "core/service_locator.h"

namespace zelvora {
namespace {

constexpr const char* kMarkKey = "records/idMark";
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();

std::int64_t absolute(std::int64_t v) {
  return v < 0 ? (v == -kMaxInt64 - 1 ? kMaxInt64 : -v) : v;
}

// The mark's file and folder, readable by the user alone; made before the
// first write, which keeps the file's mode.
const QString& madePrivate(const QString& stateFile) {
  const std::filesystem::path file = stateFile.toStdString();
  if (!makePrivateDirectory(file.parent_path()) || !makePrivateFile(file)) {
    logError("IdGenerator: the id mark's file could not be made private");
  }
  return stateFile;
}

}  // namespace

IdGenerator::IdGenerator(const QString& stateFile)
    : settings_(madePrivate(stateFile), QSettings::IniFormat) {
  bool ok = false;
  const qlonglong kept = settings_.value(kMarkKey).toLongLong(&ok);
  // A mark out of range, or one leaving no id above it, is ignored like an unreadable one.
  if (ok && kept > 0 && kept <= kMaxMark) last_ = mark_ = kept;
}

QString IdGenerator::defaultStateFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/record-ids.ini");
}

std::shared_ptr<IdGenerator> IdGenerator::shared() {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<IdGenerator>()) return registered;
  return locator.put(std::make_shared<IdGenerator>(defaultStateFile()));
}

std::int64_t IdGenerator::elapsedSinceOrigin(const DateTime& now) {
  const std::int64_t nowMs = absolute(now.millisecondsSinceEpoch());
  const std::int64_t originMs =
      absolute(DateTime::local(2023, 4, 16, 17, 52).millisecondsSinceEpoch());
  return absolute(nowMs - originMs);
}

std::int64_t IdGenerator::next() {
  std::int64_t id = elapsedSinceOrigin(Clock::now());
  // A clock past the highest id counts on from the ids given, as one moved back.
  if (id <= last_ || id > kMaxId) {
    if (last_ == kMaxId) throw std::overflow_error("IdGenerator: no record id is left");
    id = last_ + 1;
  }
  if (id > mark_) {
    mark_ = std::min(id + kMarkAheadMs, kMaxId);
    settings_.setValue(kMarkKey, static_cast<qlonglong>(mark_));
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
      logError("IdGenerator: the id mark was not saved");
  }
  last_ = id;
  return id;
}

std::int64_t getId() { return IdGenerator::shared()->next(); }

int getRId() {
  std::random_device device;
  std::mt19937 engine(device());
  return std::uniform_int_distribution<int>(0, 98)(engine) + 1;
}

}  // namespace zelvora
