#include "presentation/core/app_identity.h"

#include <QCoreApplication>

#ifndef ZELVORA_VERSION
#define ZELVORA_VERSION ""
#endif
#ifndef ZELVORA_BUILD_NUMBER
#define ZELVORA_BUILD_NUMBER ""
#endif

namespace zelvora {

AppIdentity appIdentity() {
  AppIdentity id;
  id.appName = QCoreApplication::applicationName().toStdString();
  id.packageName = QCoreApplication::organizationDomain().isEmpty()
                       ? QCoreApplication::applicationName().toLower().toStdString()
                       : QCoreApplication::organizationDomain().toStdString();
  const QString appVersion = QCoreApplication::applicationVersion();
  id.version = appVersion.isEmpty() ? std::string(ZELVORA_VERSION) : appVersion.toStdString();
  id.buildNumber = ZELVORA_BUILD_NUMBER;
  return id;
}

}  // namespace zelvora
