#pragma once

// The services a page finds in the locator besides the store, in a benchmark's folder, and a
// manager signed in to one structure.

#include <QSettings>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/service_locator.h"
#include "domain/models/structure.h"
#include "domain/models/user_account.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "infrastructure/session/session_state_view.h"
#include "platform/network/switchable_connectivity_probe.h"

namespace zelvora::bench {

// Preferences and ids kept in `directory`; the network seen as up or down.
inline void putLocalServices(ServiceLocator& locator, const std::filesystem::path& directory,
                             bool online) {
  locator.put(std::make_shared<QSettings>(
      QString::fromStdString((directory / "prefs.ini").string()), QSettings::IniFormat));
  locator.put<ConnectivityProbe>(std::make_shared<SwitchableConnectivityProbe>(online));
  locator.put(std::make_shared<IdGenerator>(
      QString::fromStdString((directory / "ids.ini").string())));
}

// Awa, manager of the structure `structureId` ("Atelier Soleil"), as the session the pages read.
inline void signInManager(ServiceLocator& locator, const std::string& account,
                          std::int64_t structureId) {
  auto state = SessionState::shared();
  state->updateUsersSessionInfo(UserAccount{.id = 1,
                                            .apiObjetId = account,
                                            .structureId = structureId,
                                            .firstName = "Awa",
                                            .role = UserRole::MANAGER});
  state->updateSessionStructureInfo(Structure{.id = structureId, .name = "Atelier Soleil"});
  locator.remove<SessionView>();
  locator.put<SessionView>(std::make_shared<SessionStateView>(state));
}

}  // namespace zelvora::bench
