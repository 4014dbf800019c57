/*
 * Asks libcups for the current server name and port together.
 */
#include "output/print_server.h"

#include <cups/cups.h>

namespace zelvora::output {

PrintServer printServer() {
  const char* host = cupsServer();
  return PrintServer{host != nullptr ? host : "", ippPort()};
}

}  // namespace zelvora::output
