/*
 * Passes the weak entry's address, null unless linked in, to the module loader.
 */
#include "core/network_module.h"

#include "core/module_loader.h"

ZELVORA_MODULE_DECLARE(network)

namespace zelvora {

const NetworkModule& network() {
  return moduleInterface<NetworkModule>("network", &zelvora_module_network);
}

}  // namespace zelvora
