#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace zelvora {

class ScanHttpServer;
class SubnetSweep;
struct ScanHttpReply;
struct ScanHttpRequest;
struct ScanLinkSettings;

// Deletes a server the module made (its code lives there).
struct ScanServerDeleter {
  void operator()(ScanHttpServer* server) const;
};
using ScanServerPtr = std::unique_ptr<ScanHttpServer, ScanServerDeleter>;

// The barcode link's network half (the server, the address choice, the sweep; Qt Network),
// in the scan link module loaded the first time the link is used.
class ScanLinkModule {
 public:
  using Handler = std::function<ScanHttpReply(const ScanHttpRequest&)>;

  virtual ~ScanLinkModule() = default;
  // A ScanHttpServer for `handler`, listening on the link's address (localLinkAddress) and the
  // settings' port. Throws std::runtime_error, saying why, when there is no such address or
  // the port cannot be bound.
  virtual ScanServerPtr listen(const ScanLinkSettings& settings, Handler handler) const = 0;
  // The hosts of the link address's /24 (subnetHosts); none without an address.
  virtual std::vector<QString> linkSubnetHosts(const ScanLinkSettings& settings) const = 0;
  // A TcpSubnetSweep.
  virtual std::unique_ptr<SubnetSweep> tcpSweep(std::chrono::milliseconds timeout,
                                                int parallel) const = 0;
};

// The scan link module, loaded on the first call; throws ModuleUnavailable when it cannot be.
const ScanLinkModule& scanLink();

}  // namespace zelvora
