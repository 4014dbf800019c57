/*
 * Gives callers the documents module's interface, obtained through moduleInterface by name and
 * entry symbol.
 */
#include "output/documents_module.h"

#include "core/module_loader.h"

ZELVORA_MODULE_DECLARE(documents)

namespace zelvora::output {

const DocumentsModule& documents() {
  return moduleInterface<DocumentsModule>("documents", &zelvora_module_documents);
}

}  // namespace zelvora::output
