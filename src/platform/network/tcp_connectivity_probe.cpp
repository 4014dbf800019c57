#include "platform/network/tcp_connectivity_probe.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDeadlineTimer>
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

// Waits on the socket's own state changes, so a refused port answers at once instead of at the
// end of the time-out.
QCoro::Task<bool> TcpConnectivityProbe::isConnected() {
  QTcpSocket socket;
  // A wait cut short by the application quitting ends here, instead of leaving this step
  // suspended (and all it holds) when the event loop is gone.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, &socket, [&socket] { socket.abort(); });
  }
  socket.connectToHost(host_, port_);
  const QDeadlineTimer deadline(timeout_);
  while (socket.state() != QAbstractSocket::ConnectedState &&
         socket.state() != QAbstractSocket::UnconnectedState) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    if (left.count() <= 0) break;
    const auto changed = co_await qCoro(&socket, &QAbstractSocket::stateChanged, left);
    if (!changed) break;
  }
  const bool connected = socket.state() == QAbstractSocket::ConnectedState;
  socket.abort();
  co_return connected;
}

}  // namespace zelvora
