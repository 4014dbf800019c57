/*
 * A loopback TCP server that never answers, its mode choosing where a client gets stuck. start()
 * either fills the listen queue with sockets of its own, so that later connects hang, or accepts
 * connections and then leaves their bytes unread or just counts them.
 */
#include "support/stalling_server.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

namespace zelvora::test {

StallingServer::StallingServer(Mode mode) : mode_(mode) {}

StallingServer::~StallingServer() {
  for (auto& socket : sockets_) socket->abort();
  server_.close();
}

bool StallingServer::start() {
  // Has to come before listen(), which hands the size to the kernel.
  if (mode_ == Mode::kFullBacklog) server_.setListenBacklogSize(1);
  if (!server_.listen(QHostAddress(QHostAddress::LocalHost), 0)) return false;
  if (mode_ == Mode::kFullBacklog) {
    // Keeps Qt from accepting while fillBacklog() runs its event loops, which would empty the
    // queue again.
    server_.pauseAccepting();
    return fillBacklog();
  }
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++accepted_;
      if (mode_ == Mode::kAcceptNoRead) {
        // Qt's buffer and the kernel's are both kept small, so a client's large write soon stops
        // making progress.
        socket->setReadBufferSize(1);
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        continue;
      }
      QObject::connect(socket, &QTcpSocket::readyRead, socket,
                       [this, socket] { bytesRead_ += socket->readAll().size(); });
    }
  });
  return true;
}

// Connects until a handshake no longer completes: from then on the kernel drops new SYNs.
bool StallingServer::fillBacklog() {
  constexpr int kMaxFillers = 64;
  for (int i = 0; i < kMaxFillers; ++i) {
    auto socket = std::make_unique<QTcpSocket>();
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(socket.get(), &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port());
    guard.start(300);
    loop.exec();
    const bool connected = socket->state() == QAbstractSocket::ConnectedState;
    if (!connected) {
      socket->abort();
      return true;
    }
    // Held until the destructor, so the connections filling the queue stay open.
    sockets_.push_back(std::move(socket));
  }
  return false;
}

}  // namespace zelvora::test
