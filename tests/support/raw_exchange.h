#pragma once

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>

namespace zelvora::test {

// What one raw connection got: whether it opened, the bytes received and
// whether the server closed it (else the guard ended the wait).
struct RawExchange {
  bool connected = false;
  bool closed = false;
  QByteArray received;
};

// Connects to host:port (loopback only), writes `bytes` and reads until the
// server closes the connection; `guard` only keeps a broken server from
// hanging the test. `from`, when given, is the loopback address it comes from.
inline RawExchange rawExchange(const QString& host, quint16 port, const QByteArray& bytes,
                               std::chrono::milliseconds guard = std::chrono::seconds(10),
                               const QString& from = QString()) {
  RawExchange out;
  QTcpSocket socket;
  if (!from.isEmpty()) socket.bind(QHostAddress(from));
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QTcpSocket::connected, [&] {
    out.connected = true;
    if (!bytes.isEmpty()) socket.write(bytes);
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { out.received += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
  QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] {
    out.closed = true;
    loop.quit();
  });
  socket.connectToHost(host, port);
  timer.start(guard);
  if (socket.state() != QAbstractSocket::UnconnectedState) loop.exec();
  out.received += socket.readAll();
  if (socket.state() == QAbstractSocket::UnconnectedState) out.closed = true;
  socket.abort();
  return out;
}

// A GET of `target` as a plain client sends it.
inline QByteArray getRequest(const QByteArray& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";
}

// A port nothing listens on at `host` now.
inline quint16 freePort(const QString& host) {
  QTcpServer probe;
  if (!probe.listen(QHostAddress(host), 0)) return 0;
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace zelvora::test
