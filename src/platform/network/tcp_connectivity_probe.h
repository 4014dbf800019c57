#pragma once

#include <QString>
#include <chrono>

#include "core/config/http_options.h"
#include "platform/network/connectivity_probe.h"

namespace zelvora {

// Connected when a TCP connection to the backend's host and port opens within the time-out.
class TcpConnectivityProbe final : public ConnectivityProbe {
 public:
  TcpConnectivityProbe(QString host, quint16 port, std::chrono::milliseconds timeout);
  // The backend of the options (port from the URL, else 80 or 443 by scheme).
  explicit TcpConnectivityProbe(const HttpOptions& options);

  QCoro::Task<bool> isConnected() override;

  const QString& host() const { return host_; }
  quint16 port() const { return port_; }

 private:
  QString host_;
  quint16 port_;
  std::chrono::milliseconds timeout_;
};

}  // namespace zelvora
