#pragma once

namespace zelvora {

// Registers the controllers that live for the whole session (the menu and the
// accounting dashboard), each unless one is registered; registering starts
// them. Start-up calls it when a structure is stored, the login and the
// registration after a successful sign-in; a menu controller already there
// (a sign-in after a logout) starts its scan server again.
void registerPermanentControllers();

}  // namespace zelvora
