#pragma once

#include <utility>
#include <vector>

#include "platform/scan_link/subnet_sweep.h"

namespace zelvora {

// A sweep whose findings are told by hand (tests): `report` a host that
// listens, `finish` the sweep.
class ManualSubnetSweep final : public SubnetSweep {
 public:
  void start(std::vector<QString> hosts, quint16 port, Found found, Finished finished) override {
    hosts_ = std::move(hosts);
    port_ = port;
    found_ = std::move(found);
    finished_ = std::move(finished);
    running_ = true;
    ++starts_;
  }
  void stop() override {
    if (running_) ++stops_;
    running_ = false;
  }

  // False when the sweep is not running (never started, stopped or finished).
  bool report(const QString& host) {
    if (!running_) return false;
    const Found found = found_;
    found(host);
    return true;
  }
  bool finish() {
    if (!running_) return false;
    running_ = false;
    const Finished finished = std::move(finished_);
    if (finished) finished();
    return true;
  }

  bool running() const { return running_; }
  int starts() const { return starts_; }
  int stops() const { return stops_; }
  const std::vector<QString>& hosts() const { return hosts_; }
  quint16 port() const { return port_; }

 private:
  std::vector<QString> hosts_;
  quint16 port_ = 0;
  Found found_;
  Finished finished_;
  bool running_ = false;
  int starts_ = 0;
  int stops_ = 0;
};

}  // namespace zelvora
