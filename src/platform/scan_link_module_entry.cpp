// The scan link module (libzelvora_scan_link.so): the barcode link's server, address choice
// and subnet sweep over Qt Network.
#include <stdexcept>

#include "core/module_loader.h"
#include "platform/scan_link/link_address.h"
#include "platform/scan_link/scan_http_server.h"
#include "platform/scan_link/tcp_subnet_sweep.h"
#include "platform/scan_link_module.h"

namespace zelvora {
namespace {

class ScanLinkModuleImpl final : public ScanLinkModule {
 public:
  ScanServerPtr listen(const ScanLinkSettings& settings, Handler handler) const override {
    const std::optional<QHostAddress> address = localLinkAddress(settings);
    // Without an address the call ends here, before any server exists, so the dereference below is
    // reached only with a value.
    if (!address) throw std::runtime_error("no private or link-local network address");
    ScanServerPtr server(new ScanHttpServer(std::move(handler)));
    // The smart pointer owns the server before it starts listening, so when listen throws,
    // ScanServerDeleter still destroys it on the way out.
    server->listen(*address, settings.port);
    return server;
  }

  std::vector<QString> linkSubnetHosts(const ScanLinkSettings& settings) const override {
    const std::optional<QHostAddress> own = localLinkAddress(settings);
    // Unlike listen, a missing address is no error here: the caller gets an empty list and has
    // nothing to sweep.
    if (!own) return {};
    return subnetHosts(subnetPrefix(*own));
  }

  std::unique_ptr<SubnetSweep> tcpSweep(std::chrono::milliseconds timeout,
                                        int parallel) const override {
    return std::make_unique<TcpSubnetSweep>(timeout, parallel);
  }
};

}  // namespace
}  // namespace zelvora

ZELVORA_MODULE_ENTRY(scan_link, zelvora::ScanLinkModule, zelvora::ScanLinkModuleImpl)
