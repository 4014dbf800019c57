#pragma once

#include <string>

#include "support/test_backend.h"

namespace zelvora::test {

// The pulls of a collection the backend answered: synchronisations that
// pushed nothing (a list read again, not a save's push).
inline int pullsOf(const TestBackend& backend, const std::string& collection) {
  int pulls = 0;
  for (const RecordedRequest& r : backend.journal()) {
    if (r.path == "/api/sync/" + collection && r.body.trimmed() == "[]") ++pulls;
  }
  return pulls;
}

}  // namespace zelvora::test
