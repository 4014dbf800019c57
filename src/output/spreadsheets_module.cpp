/*
 * Hands out the spreadsheets interface by passing its name and zelvora_module_spreadsheets to
 * moduleInterface.
 */
#include "output/spreadsheets_module.h"

#include "core/module_loader.h"

ZELVORA_MODULE_DECLARE(spreadsheets)

namespace zelvora::output {

const SpreadsheetsModule& spreadsheets() {
  return moduleInterface<SpreadsheetsModule>("spreadsheets", &zelvora_module_spreadsheets);
}

}  // namespace zelvora::output
