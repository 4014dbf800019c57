#pragma once

#include <functional>

namespace zelvora {

// Registers the controllers that live for the whole session (the menu, then
// those the features add), each unless one is registered; registering starts
// them. Start-up calls it when a structure is stored, the login and the
// registration after a successful sign-in; a menu controller already there
// (a sign-in after a logout) starts its scan server again.
void registerPermanentControllers();

// Adds a feature's session-long controller: `registerIfMissing` runs at each
// registerPermanentControllers, after the menu's. The composition root calls it.
void addPermanentController(std::function<void()> registerIfMissing);

}  // namespace zelvora
