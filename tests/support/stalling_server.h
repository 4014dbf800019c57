#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <string>
#include <vector>

namespace zelvora::test {

// A raw TCP server on 127.0.0.1 that never answers, for time-out tests.
//   kAcceptAndStall  accepts every connection, reads what comes and never writes;
//   kAcceptNoRead    accepts every connection and never reads nor writes;
//   kFullBacklog     never accepts and fills its listen backlog, so a further connection is
//                    left waiting for the handshake.
class StallingServer {
 public:
  enum class Mode { kAcceptAndStall, kAcceptNoRead, kFullBacklog };

  explicit StallingServer(Mode mode);
  ~StallingServer();
  StallingServer(const StallingServer&) = delete;
  StallingServer& operator=(const StallingServer&) = delete;

  // Listens with a port of the system's choice; false when the mode cannot be set up here.
  bool start();
  quint16 port() const { return server_.serverPort(); }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }
  // Connections accepted so far.
  int accepted() const { return accepted_; }
  // Bytes read from all connections so far.
  qint64 bytesRead() const { return bytesRead_; }

 private:
  bool fillBacklog();

  Mode mode_;
  QTcpServer server_;
  std::vector<std::unique_ptr<QTcpSocket>> sockets_;  // backlog fillers
  int accepted_ = 0;
  qint64 bytesRead_ = 0;
};

}  // namespace zelvora::test
