#pragma once

#include "support/test_backend.h"

namespace zelvora::test {

// The loopback backend of the process-wide HTTP clients (HttpClients). Those clients keep the
// first address and time-outs they read, so one backend serves them for the whole process:
// started at the first call, with the environment pointing the clients at it, and kept until
// the process ends. Its time-outs leave a slow answer on a loaded machine time to come.
TestBackend& processBackend();

// Ends what a test left behind, so that the next one starts from nothing: the process
// backend forgets its data and drops its connections, the event loop turns until no request
// of the process-wide clients is on its way and no deferred deletion waits, and the service
// locator is emptied.
void endTest();

}  // namespace zelvora::test
