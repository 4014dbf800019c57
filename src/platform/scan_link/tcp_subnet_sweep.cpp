/*
 * Probes a list of hosts by opening TCP connections, a bounded number at a time, driven by socket
 * signals and timers on the event loop. Each sweep has its own shared `Run`, which the callbacks
 * hold on to; comparing it with `run_` tells them whether their sweep is still the current one.
 * Starting launches the first batch, and each settled socket launches the next until the list is
 * used up.
 */
#include "platform/scan_link/tcp_subnet_sweep.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace zelvora {

struct TcpSubnetSweep::Run {
  std::vector<QString> hosts;
  quint16 port = 0;
  Found found;
  Finished finished;
  std::size_t next = 0;
  int inFlight = 0;
  std::vector<QPointer<QTcpSocket>> sockets;
};

TcpSubnetSweep::TcpSubnetSweep(std::chrono::milliseconds timeout, int parallel, QObject* parent)
    : QObject(parent), timeout_(timeout), parallel_(std::max(parallel, 1)) {}

TcpSubnetSweep::~TcpSubnetSweep() { stop(); }

bool TcpSubnetSweep::running() const { return run_ != nullptr; }

void TcpSubnetSweep::start(std::vector<QString> hosts, quint16 port, Found found,
                           Finished finished) {
  stop();
  run_ = std::make_shared<Run>();
  run_->hosts = std::move(hosts);
  run_->port = port;
  run_->found = std::move(found);
  run_->finished = std::move(finished);
  launchMore();
}

void TcpSubnetSweep::stop() {
  if (!run_) return;
  // Emptying `run_` first makes any callback still pending see that its sweep is over, so it
  // reports nothing.
  const std::shared_ptr<Run> run = std::move(run_);
  for (const QPointer<QTcpSocket>& socket : run->sockets) {
    if (socket) {
      socket->disconnect(this);
      socket->abort();
      socket->deleteLater();
    }
  }
}

void TcpSubnetSweep::launchMore() {
  const std::shared_ptr<Run> run = run_;
  while (run_ == run && run->inFlight < parallel_ && run->next < run->hosts.size()) {
    const QString host = run->hosts[run->next++];
    auto* socket = new QTcpSocket(this);
    // Sockets already deleted leave null pointers behind; dropping them keeps the list from
    // growing with the number of hosts.
    run->sockets.erase(std::remove_if(run->sockets.begin(), run->sockets.end(),
                                      [](const QPointer<QTcpSocket>& s) { return s.isNull(); }),
                       run->sockets.end());
    run->sockets.emplace_back(socket);
    ++run->inFlight;
    // Called once per socket: connected, failed or out of time.
    auto settled = std::make_shared<bool>(false);
    const auto done = [this, run, socket, host, settled](bool listens) {
      if (*settled) return;
      *settled = true;
      // Disconnecting before the abort keeps the socket's own signals from coming back here.
      // Deletion is deferred because this may run inside one of those signals.
      socket->disconnect(this);
      socket->abort();
      socket->deleteLater();
      if (run_ != run) return;
      --run->inFlight;
      if (listens && run->found) run->found(host);
      if (run_ != run) return;  // stopped by the report
      if (run->next >= run->hosts.size() && run->inFlight == 0) {
        // Taking the callback out and clearing `run_` first lets it start a new sweep, which this
        // one then leaves alone.
        const Finished finished = std::move(run->finished);
        run_.reset();
        if (finished) finished();
        return;
      }
      launchMore();
    };
    connect(socket, &QAbstractSocket::connected, this, [done] { done(true); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [done] { done(false); });
    // With the socket as context, the timer dies with it.
    QTimer::singleShot(timeout_, socket, [done] { done(false); });
    socket->connectToHost(host, run->port);
  }
  // Reached with an empty host list, where no socket exists to report the end; `finished` then
  // runs before `start` returns.
  if (run_ == run && run->inFlight == 0 && run->next >= run->hosts.size()) {
    const Finished finished = std::move(run->finished);
    run_.reset();
    if (finished) finished();
  }
}

}  // namespace zelvora
