/*
 * Returns the registered file picker, or a shared dialog picker that is created on first need.
 */
#include "platform/files/file_picker.h"

#include "core/service_locator.h"
#include "platform/files/dialog_file_picker.h"

namespace zelvora {

FilePicker& FilePicker::current() {
  if (auto registered = ServiceLocator::instance().find<FilePicker>()) return *registered;
  static DialogFilePicker dialog;
  return dialog;
}

}  // namespace zelvora
