#include "platform/scan_link_module.h"

#include "core/module_loader.h"
#include "platform/scan_link/scan_http_server.h"

ZELVORA_MODULE_DECLARE(scan_link)

namespace zelvora {

const ScanLinkModule& scanLink() {
  return moduleInterface<ScanLinkModule>("scan_link", &zelvora_module_scan_link);
}

void ScanServerDeleter::operator()(ScanHttpServer* server) const {
  // Through QObject's virtual destructor: nothing of the server's own code is named here.
  delete static_cast<QObject*>(server);
}

}  // namespace zelvora
