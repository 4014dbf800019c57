/*
 * Tells setting groups from the other entries of a QSettings store and removes the latter,
 * top-level keys included.
 */
#include "core/preferences.h"

#include <QSettings>

namespace zelvora {

bool isSettingGroup(const QString& group) {
  for (std::string_view name : kSettingGroups) {
    if (group == QLatin1String(name.data(), static_cast<qsizetype>(name.size()))) return true;
  }
  return false;
}

bool clearPreferences(QSettings& store) {
  for (const QString& key : store.childKeys()) store.remove(key);
  for (const QString& group : store.childGroups()) {
    if (!isSettingGroup(group)) store.remove(group);
  }
  // Writes the removals out first, so that status() also reports a failed write.
  store.sync();
  return store.status() == QSettings::NoError;
}

}  // namespace zelvora
