#include "platform/network/tcp_connectivity_probe.h"

#include <utility>

#include "core/module_loader.h"
#include "core/network_module.h"

namespace zelvora {

TcpConnectivityProbe::TcpConnectivityProbe(QString host, quint16 port,
                                           std::chrono::milliseconds timeout)
    : host_(std::move(host)), port_(port), timeout_(timeout) {}

TcpConnectivityProbe::TcpConnectivityProbe(const HttpOptions& options)
    : TcpConnectivityProbe(
          options.baseUrl.host(),
          static_cast<quint16>(options.baseUrl.port(
              options.baseUrl.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80)),
          options.probeTimeout) {}

QCoro::Task<bool> TcpConnectivityProbe::isConnected() {
  try {
    // Made before the co_await: no temporary lives inside the awaited expression (GCC 12).
    QCoro::Task<bool> attempt = network().canConnect(host_, port_, timeout_);
    co_return co_await std::move(attempt);
  } catch (const ModuleUnavailable&) {
    co_return false;  // logged by the loader: nothing can be reached
  }
}

}  // namespace zelvora
