#pragma once

#include <QObject>
#include <chrono>
#include <memory>

#include "platform/scan_link/subnet_sweep.h"

namespace zelvora {

// The sweep by TCP connection: a host listens when a connection to its port
// opens within the time-out. At most `parallel` connections are tried at
// once, in the order of the hosts.
class TcpSubnetSweep final : public QObject, public SubnetSweep {
  Q_OBJECT

 public:
  TcpSubnetSweep(std::chrono::milliseconds timeout, int parallel, QObject* parent = nullptr);
  ~TcpSubnetSweep() override;

  void start(std::vector<QString> hosts, quint16 port, Found found, Finished finished) override;
  void stop() override;

  bool running() const;

 private:
  struct Run;
  void launchMore();

  std::chrono::milliseconds timeout_;
  int parallel_;
  std::shared_ptr<Run> run_;
};

}  // namespace zelvora
