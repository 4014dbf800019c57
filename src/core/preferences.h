#pragma once

#include <QString>
#include <array>
#include <string_view>

class QSettings;

namespace zelvora {

// The application's INI file holds two kinds of entries: the settings a
// person writes (the backend's address and waiting times, the phone link,
// the export folder, the map, position and upload services, the tutorial
// and measure-model addresses), each in one of these groups, and the
// preferences the application writes itself (the signed-in user and
// structure, the account code, the receipt printer, the last expense run,
// the password hashes), outside them.
inline constexpr std::array<std::string_view, 8> kSettingGroups{
    "backend", "scanLink", "export", "location", "maps", "register", "structure", "upload"};

bool isSettingGroup(const QString& group);

// Removes every preference of `store` and keeps its settings; written to the
// file at once. False when the store reports a failure.
bool clearPreferences(QSettings& store);

}  // namespace zelvora
