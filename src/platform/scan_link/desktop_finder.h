#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zelvora {

class HttpClient;
class SubnetSweep;

// The phone's search for its desktop. A host counts as the desktop only when
// it refuses a made-up account reference with exactly the link's refusal,
// then accepts the real reference with 200; a host that accepts anything is
// not trusted. Each probe waits at most the time-out.
class DesktopFinder final : public QObject {
 public:
  using Found = std::function<void(const QString& host)>;
  using Finished = std::function<void()>;

  DesktopFinder(std::string reference, quint16 port, std::chrono::milliseconds timeout,
                std::unique_ptr<SubnetSweep> sweep, QObject* parent = nullptr);
  ~DesktopFinder() override;

  // Whether `host` is the desktop of the account.
  QCoro::Task<bool> isDesktop(QString host);

  // Sweeps the hosts and probes each one that listens as soon as it is
  // found: `found` gets the first that passes, and the sweep stops there;
  // `finished` follows once, when a host passed or when every host was swept
  // and probed. A search already running is dropped first.
  void search(std::vector<QString> hosts, Found found, Finished finished);
  // Drops the running search: nothing more is reported.
  void stop();
  bool searching() const;

 private:
  struct Search;
  QCoro::Task<> probe(std::shared_ptr<Search> search, QString host);
  void settle(const std::shared_ptr<Search>& search);

  std::string reference_;
  quint16 port_;
  std::shared_ptr<HttpClient> client_;
  std::unique_ptr<SubnetSweep> sweep_;
  std::shared_ptr<Search> search_;
};

}  // namespace zelvora
