#pragma once

#include <string>

namespace zelvora::output {

// The print server that printing goes to (libcups: CUPS_SERVER, the client
// configuration, else the local scheduler).
struct PrintServer {
  std::string host;  // a host name, an address or a local socket path
  int port = 0;
};
PrintServer printServer();

}  // namespace zelvora::output
