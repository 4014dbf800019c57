#pragma once

#include "core/change_set.h"

namespace zelvora::objectdb {

// What committed write transactions changed (see ChangeSet).
using Changes = ChangeSet;

}  // namespace zelvora::objectdb
