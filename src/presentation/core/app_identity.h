#pragma once

#include <string>

namespace zelvora {

// What the running program calls itself, as the menu, the set-up and the
// documents show it.
struct AppIdentity {
  std::string appName;
  std::string packageName;  // the organisation's domain, else the lowered name
  std::string version;      // the application's, else the build's
  std::string buildNumber;
};

AppIdentity appIdentity();

}  // namespace zelvora
