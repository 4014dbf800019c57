#pragma once

namespace zelvora {

// Registers the controllers that live for the whole session (the menu and the
// accounting dashboard), each unless one is registered; registering starts
// them. Start-up calls it when a structure is stored, the login after a
// successful sign-in.
void registerPermanentControllers();

}  // namespace zelvora
