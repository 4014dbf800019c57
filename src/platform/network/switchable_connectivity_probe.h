#pragma once

#include "platform/network/connectivity_probe.h"

namespace zelvora {

// A probe whose answer is set by hand: tests, and running without a backend.
class SwitchableConnectivityProbe final : public ConnectivityProbe {
 public:
  explicit SwitchableConnectivityProbe(bool connected = true) : connected_(connected) {}

  void setConnected(bool connected) { connected_ = connected; }
  // How many times the probe was asked.
  int calls() const { return calls_; }

  QCoro::Task<bool> isConnected() override {
    ++calls_;
    co_return connected_;
  }

 private:
  bool connected_;
  int calls_ = 0;
};

}  // namespace zelvora
