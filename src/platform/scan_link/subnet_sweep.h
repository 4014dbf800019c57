#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace zelvora {

// Finds which hosts of a list listen on a port.
class SubnetSweep {
 public:
  using Found = std::function<void(const QString& host)>;
  using Finished = std::function<void()>;

  virtual ~SubnetSweep() = default;

  // Tries the hosts and reports each one that listens as soon as it is known,
  // then `finished` once every host was tried. A sweep already running is
  // stopped first.
  virtual void start(std::vector<QString> hosts, quint16 port, Found found, Finished finished) = 0;
  // Ends the sweep: nothing more is reported, `finished` included.
  virtual void stop() = 0;
};

}  // namespace zelvora
