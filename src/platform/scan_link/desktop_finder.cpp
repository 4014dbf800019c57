/*
 * Probes each host the sweep reports with two HTTP requests and passes on the first one that
 * answers both as the desktop would. The sweep's callbacks and the probe coroutines hold the same
 * Search record, so it outlives a stopped search and even the finder. Its `over` flag silences
 * latecomers: whoever ends a search sets it before calling out, and the others check it before
 * they report.
 */
#include "platform/scan_link/desktop_finder.h"

#include <QPointer>

#include "core/config/http_client.h"
#include "core/config/http_error.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "core/random_string.h"
#include "platform/scan_link/scan_link_wire.h"
#include "platform/scan_link/subnet_sweep.h"

namespace zelvora {
namespace {

HttpOptions probeOptions(std::chrono::milliseconds timeout) {
  HttpOptions o;
  o.connectTimeout = timeout;
  o.receiveTimeout = timeout;
  o.sendTimeout = timeout;
  o.requestTimeout = timeout * 2;
  o.maxRedirects = 0;
  o.maxReplyBytes = 4096;
  return o;
}

// Status, content type and text must all match, so another device that answers 401 with its own
// login page does not pass.
bool isRefusal(const HttpReply& reply) {
  return reply.status == 401 && reply.header("content-type") == scan_link::kContentType &&
         !reply.isJson() && reply.text == scan_link::kRefusalText;
}

}  // namespace

struct DesktopFinder::Search {
  Found found;
  Finished finished;
  bool swept = false;
  bool over = false;
  // Probes begun and not yet ended; they may outlast the sweep.
  int probing = 0;
};

DesktopFinder::DesktopFinder(std::string reference, quint16 port,
                             std::chrono::milliseconds timeout, std::unique_ptr<SubnetSweep> sweep,
                             QObject* parent)
    : QObject(parent),
      reference_(std::move(reference)),
      port_(port),
      client_(std::make_shared<HttpClient>(probeOptions(timeout))),
      sweep_(std::move(sweep)) {}

DesktopFinder::~DesktopFinder() { stop(); }

QCoro::Task<bool> DesktopFinder::isDesktop(QString host) {
  // The client lives as long as its requests.
  const std::shared_ptr<HttpClient> client = client_;
  const std::string reference = reference_;
  const std::string url = "http://" + host.toStdString() + ":" + std::to_string(port_) + "/";
  std::string stranger;
  // Drawn again if it equals the real reference, which the desktop would accept and so fail the
  // first check. A reference of 10 characters asks for 16, one of 24 for 24.
  do {
    stranger = getRandomString(static_cast<int>(std::max<std::size_t>(reference.size(), 16)));
  } while (stranger == reference);
  HttpClient::Pairs wrong{{std::string(scan_link::kAccountParam), stranger},
                          {std::string(scan_link::kCodeParam), std::string(scan_link::kProbeWord)}};
  try {
    co_await client->get(url, std::move(wrong));
    co_return false;  // it accepts a reference that is nobody's
  } catch (const HttpError& e) {
    if (!e.reply() || !isRefusal(*e.reply())) co_return false;
  }
  HttpClient::Pairs real{{std::string(scan_link::kAccountParam), reference},
                         {std::string(scan_link::kCodeParam), std::string(scan_link::kProbeWord)}};
  try {
    const HttpReply reply = co_await client->get(url, std::move(real));
    co_return reply.status == 200;
  } catch (const HttpError&) {
    co_return false;
  }
}

void DesktopFinder::search(std::vector<QString> hosts, Found found, Finished finished) {
  stop();
  auto search = std::make_shared<Search>();
  search->found = std::move(found);
  search->finished = std::move(finished);
  search_ = search;
  const QPointer<DesktopFinder> self(this);
  sweep_->start(
      std::move(hosts), port_,
      [self, search](const QString& host) {
        if (!self || search->over) return;
        logLine("discoverLocalServer : " + host.toStdString());
        // Counted before the probe starts, since it may run to its end at once and take its own
        // count off.
        ++search->probing;
        startDetached(self->probe(search, host), "discoverLocalServer");
      },
      [self, search] {
        search->swept = true;
        if (self) self->settle(search);
      });
}

QCoro::Task<> DesktopFinder::probe(std::shared_ptr<Search> search, QString host) {
  const QPointer<DesktopFinder> self(this);
  bool desktop = false;
  try {
    desktop = co_await isDesktop(host);
  } catch (...) {
    desktop = false;
  }
  // Taken off before settle looks: the last probe would otherwise still count itself and the
  // search would never finish.
  --search->probing;
  if (!self || search->over) co_return;
  if (desktop) {
    search->over = true;
    if (search_ == search) sweep_->stop();
    if (search->found) search->found(host);
    // `found` may have deleted the finder, and then `finished` is not called.
    if (self && search->finished) search->finished();
    co_return;
  }
  settle(search);
}

// Called when the sweep ends and after each failed probe, as either may come last. With the sweep
// done and two probes open, the first failure leaves one and returns; the second brings the count
// to 0 and finishes.
void DesktopFinder::settle(const std::shared_ptr<Search>& search) {
  if (search->over || !search->swept || search->probing > 0) return;
  search->over = true;
  if (search->finished) search->finished();
}

void DesktopFinder::stop() {
  if (!search_) return;
  // Set before the record is let go, because pending callbacks and probes keep their own hold on
  // it.
  search_->over = true;
  search_.reset();
  sweep_->stop();
}

bool DesktopFinder::searching() const { return search_ && !search_->over; }

}  // namespace zelvora
