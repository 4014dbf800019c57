/*
 * Hands out the multimedia module's interface, obtained from the module loader by name and entry.
 */
#include "platform/multimedia_module.h"

#include "core/module_loader.h"

ZELVORA_MODULE_DECLARE(multimedia)

namespace zelvora {

const MultimediaModule& multimedia() {
  return moduleInterface<MultimediaModule>("multimedia", &zelvora_module_multimedia);
}

}  // namespace zelvora
