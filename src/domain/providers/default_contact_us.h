#pragma once

#include "domain/models/contact_us_config.h"

namespace zelvora {

// The built-in support contact record, not stored: the maker's contact, set
// by the build (ZELVORA_SUPPORT_* in CMake); its id and dates are empty.
ContactUsConfig defaultContactUs();

}  // namespace zelvora
