#pragma once

#include <QCoroTask>

namespace zelvora {

// Tells whether the backend can be reached; the repositories push and pull only when it can.
class ConnectivityProbe {
 public:
  virtual ~ConnectivityProbe() = default;
  virtual QCoro::Task<bool> isConnected() = 0;
};

}  // namespace zelvora
