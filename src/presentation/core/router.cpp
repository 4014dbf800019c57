#include "presentation/core/router.h"

#include <QTimer>
#include <QUrlQuery>

#include "core/log.h"
#include "infrastructure/navigation/nav.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/not_found404_error.h"

namespace zelvora {
namespace {

std::map<std::string, std::string> queryParameters(std::string_view route) {
  std::map<std::string, std::string> out;
  const auto mark = route.find('?');
  if (mark == std::string_view::npos) return out;
  const std::string_view query = route.substr(mark + 1);
  const QUrlQuery parsed(QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size())));
  for (const auto& [key, value] : parsed.queryItems(QUrl::FullyDecoded)) {
    out.insert_or_assign(key.toStdString(), value.toStdString());
  }
  return out;
}

}  // namespace

Router::Router(QStackedWidget* host, const PageRegistry& registry, ServiceLocator& locator,
               QObject* parent)
    : QObject(parent), host_(host), registry_(registry), locator_(locator) {}

Router::~Router() {
  while (!pages_.empty()) closeTop(QVariant());
}

QWidget* Router::buildScreen(PageId id, std::string_view route, QVariant arguments) {
  const auto match = Nav::findPage(route);
  if (!match) return new NotFound404Error(this);

  PageContext context;
  context.pageId = id;
  context.route = std::string(route);
  context.path = match->path;
  context.title = match->page->title;
  context.arguments = std::move(arguments);
  context.parameters = queryParameters(route);
  context.router = this;
  context.locator = &locator_;

  const ServiceLocator::PageScope scope(locator_, id);
  try {
    if (const BindingFactory* binding = registry_.binding(match->page->binding)) {
      (*binding)(locator_);
    }
    if (const ScreenFactory* screen = registry_.screen(match->page->screen)) {
      if (QWidget* built = (*screen)(context)) return built;
    }
  } catch (...) {
    locator_.releasePage(id);
    throw;
  }
  // No screen set for the page: the not-found page, in the page's frame.
  auto* missing = new NotFound404Error(this);
  if (const FrameFactory* frame = registry_.frame()) {
    try {
      if (QWidget* framed = (*frame)(context, match->page->screen, missing)) return framed;
    } catch (...) {
      delete missing;
      locator_.releasePage(id);
      throw;
    }
  }
  return missing;
}

Router::PageId Router::open(std::string_view route, QVariant arguments) {
  const PageId id = ++nextId_;
  QWidget* screen = buildScreen(id, route, std::move(arguments));
  pages_.push_back(Page{id, std::string(route), screen});
  if (host_) {
    host_->addWidget(screen);
    host_->setCurrentWidget(screen);
  }
  emit routeChanged(QString::fromStdString(pages_.back().route));
  return id;
}

void Router::closeTop(const QVariant& result) {
  Page page = std::move(pages_.back());
  pages_.pop_back();
  if (page.screen) {
    if (host_) host_->removeWidget(page.screen);
    page.screen->hide();
    // Later: the page may be closing from one of its own slots.
    page.screen->deleteLater();
  }
  if (host_ && !pages_.empty() && pages_.back().screen) {
    host_->setCurrentWidget(pages_.back().screen);
  }
  locator_.releasePage(page.id);
  if (auto waiter = waiters_.extract(page.id)) {
    // The waiting coroutine goes on once the event loop turns, not in the
    // middle of this change of the stack.
    *waiter.mapped().result = result;
    QTimer::singleShot(0, [handle = waiter.mapped().handle] { handle.resume(); });
  }
  emit pageClosed(page.id, result);
  emit routeChanged(QString::fromStdString(currentRoute()));
}

Router::PageId Router::push(std::string_view route, QVariant arguments) {
  return open(route, std::move(arguments));
}

QCoro::Task<QVariant> Router::pushAndWait(std::string route, QVariant arguments) {
  const PageId id = push(route, std::move(arguments));
  // A named awaiter: GCC 12 destroys a temporary one twice.
  ClosedAwaiter closed(this, id);
  co_return co_await closed;
}

bool Router::isOpen(PageId id) const {
  for (const Page& p : pages_) {
    if (p.id == id) return true;
  }
  return false;
}

Router::PageId Router::replace(std::string_view route, QVariant arguments) {
  const std::string kept(route);  // `route` may point into the page that closes
  if (!pages_.empty()) closeTop(QVariant());
  return open(kept, std::move(arguments));
}

Router::PageId Router::offAll(std::string_view route, QVariant arguments) {
  const std::string kept(route);
  while (!pages_.empty()) closeTop(QVariant());
  return open(kept, std::move(arguments));
}

bool Router::back(QVariant result) {
  if (pages_.size() < 2) return false;
  closeTop(result);
  return true;
}

std::optional<Router::PageId> Router::pushStoredRoute(std::string_view route) {
  if (!Nav::canOpenStoredRoute(route, SessionView::current().userRole())) {
    logLine("Router refused the stored route " + std::string(route));
    return std::nullopt;
  }
  return push(route);
}

std::string Router::currentRoute() const { return pages_.empty() ? "" : pages_.back().route; }

QWidget* Router::currentScreen() const {
  return pages_.empty() ? nullptr : pages_.back().screen.data();
}

std::vector<std::string> Router::routes() const {
  std::vector<std::string> out;
  for (const Page& p : pages_) out.push_back(p.route);
  return out;
}

bool Router::haveRoleAccess() const { return Routes::haveRoleAccess(currentRoute()); }

std::string Router::currentPageTitle() const { return Nav::getPageNameWithRoute(currentRoute()); }

}  // namespace zelvora
