#include "platform/network/tcp_connectivity_probe.h"

#include <QCoroAbstractSocket>
#include <QTcpSocket>
#include <utility>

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
  QTcpSocket socket;
  auto coSocket = qCoro(socket);
  const bool connected = co_await coSocket.connectToHost(host_, port_, QIODevice::ReadWrite,
                                                          QAbstractSocket::AnyIPProtocol, timeout_);
  socket.abort();
  co_return connected;
}

}  // namespace zelvora
