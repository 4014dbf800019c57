#pragma once

#include "core/change_set.h"

namespace zelvora {

// What one report of the store tells the screens: by collection name, the
// ids of the records stored or removed, and the collections emptied. A put of
// the bytes already stored changes nothing and is not reported.
using StoreReport = ChangeSet;

}  // namespace zelvora
