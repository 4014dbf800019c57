/*
 * Gathers the program's identity from QCoreApplication at the moment of the call, so the name,
 * domain and version must be set on the application beforehand.
 */
#include "presentation/core/app_identity.h"

#include <QCoreApplication>

#ifndef ZELVORA_VERSION
#define ZELVORA_VERSION ""
#endif
#ifndef ZELVORA_BUILD_NUMBER
#define ZELVORA_BUILD_NUMBER ""
#endif

namespace zelvora {

// A version set on the application wins over the build's, while the build number comes from the
// build alone.
AppIdentity appIdentity() {
  const QString appVersion = QCoreApplication::applicationVersion();
  return AppIdentity{
      .appName = QCoreApplication::applicationName().toStdString(),
      .packageName = QCoreApplication::organizationDomain().isEmpty()
                         ? QCoreApplication::applicationName().toLower().toStdString()
                         : QCoreApplication::organizationDomain().toStdString(),
      .version = appVersion.isEmpty() ? std::string(ZELVORA_VERSION) : appVersion.toStdString(),
      .buildNumber = std::string(ZELVORA_BUILD_NUMBER)};
}

}  // namespace zelvora
