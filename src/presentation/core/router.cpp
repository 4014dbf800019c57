#include "presentation/core/router.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QUrlQuery>
#include <cstddef>
#include <set>

#include "core/log.h"
#include "core/store_only_reads.h"
#include "infrastructure/navigation/nav.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/not_found404_error.h"
#include "presentation/core/unsaved_input.h"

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

// A widget that takes typed text.
bool takesText(const QWidget* w) {
  if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  return false;
}

}  // namespace

Router::Router(QStackedWidget* host, const PageRegistry& registry, ServiceLocator& locator,
               QObject* parent)
    : QObject(parent), host_(host), registry_(registry), locator_(locator) {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    connect(app, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { noteInput(now); });
  }
}

Router::~Router() {
  while (!pages_.empty()) closeTop(QVariant(), false);
}

QWidget* Router::buildScreen(PageId id, std::string_view route, const QVariant& arguments,
                             bool again) {
  const auto match = Nav::findPage(route);
  if (!match) return new NotFound404Error(this);

  PageContext context;
  context.pageId = id;
  context.route = std::string(route);
  context.path = match->path;
  context.title = match->page->title;
  context.arguments = arguments;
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
    if (!again) locator_.releasePage(id);
    throw;
  }
  // No screen set for the page: the not-found page, in the page's frame.
  auto* missing = new NotFound404Error(this);
  if (const FrameFactory* frame = registry_.frame()) {
    try {
      if (QWidget* framed = (*frame)(context, match->page->screen, missing)) return framed;
    } catch (...) {
      delete missing;
      if (!again) locator_.releasePage(id);
      throw;
    }
  }
  return missing;
}

Router::PageId Router::open(std::string_view route, QVariant arguments) {
  Page page{++nextId_, std::string(route), std::move(arguments), nullptr, nullptr};
  noteFocus();
  takeDraft(page);
  if (!page.screen) {
    try {
      page.screen = buildScreen(page.id, page.route, page.arguments, false);
    } catch (...) {
      // What was under it shows again (replace and offAll closed what was on top).
      showTop();
      throw;
    }
  }
  const PageId id = page.id;
  pages_.push_back(std::move(page));
  if (host_) {
    QWidget* screen = pages_.back().screen;
    if (host_->indexOf(screen) < 0) host_->addWidget(screen);
    host_->setCurrentWidget(screen);
  }
  giveFocusBack();
  letGoBelow();
  emit routeChanged(QString::fromStdString(pages_.back().route));
  return id;
}

void Router::takeDraft(Page& page) {
  if (page.arguments.isValid()) return;
  // A child page ("/create", "/details") opens on what its controller was
  // just given: it is built for that.
  const auto match = Nav::findPage(page.route);
  if (!match || match->parent) return;
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    if (it->route != page.route || it->arguments.isValid()) continue;
    if (!unsaved_input::holds(it->screen.data())) continue;
    page.focus = it->focus;
    page.screen = it->screen;
    it->screen = nullptr;
    it->focus = nullptr;
    return;
  }
}

void Router::noteInput(QWidget* now) {
  if (!now || !takesText(now)) return;
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    if (it->screen && it->screen->isAncestorOf(now)) {
      it->focus = now;
      return;
    }
  }
}

bool Router::canTakeFocus(const Page& page, const QWidget* focus) {
  return focus && page.screen && page.screen->isAncestorOf(focus) && focus->isEnabled() &&
         focus->isVisibleTo(page.screen);
}

void Router::noteFocus() {
  if (pages_.empty() || !pages_.back().screen) return;
  Page& top = pages_.back();
  // The input that last had the focus inside it stays noted, whatever took
  // the focus since (a side-menu entry, a button, a list).
  if (takesText(top.focus) && canTakeFocus(top, top.focus)) return;
  // Else the screen's own focus widget: the one it had last, even where the
  // window itself has no focus now.
  top.focus = top.screen->focusWidget();
}

void Router::giveFocusBack() {
  if (pages_.empty() || !pages_.back().screen) return;
  Page& top = pages_.back();
  QWidget* focus = top.focus;
  if (!canTakeFocus(top, focus)) return;
  focus->setFocus(Qt::OtherFocusReason);
}

void Router::dropScreen(Page& page) {
  QWidget* screen = page.screen;
  page.screen = nullptr;
  page.focus = nullptr;
  if (!screen) return;
  if (host_) host_->removeWidget(screen);
  screen->hide();
  // Later: the page may be closing from one of its own slots.
  screen->deleteLater();
}

void Router::letGoBelow() {
  for (std::size_t i = 0; i + kBuiltPages < pages_.size(); ++i) {
    // What was typed and not saved stays with the page's very widgets.
    if (!unsaved_input::holds(pages_[i].screen.data())) dropScreen(pages_[i]);
  }
  // The start page stays at the bottom: the oldest page above it that holds
  // no unsaved input goes. A page holding some stays however many are opened.
  while (pages_.size() > kRememberedPages) {
    std::size_t at = 1;
    while (at + 1 < pages_.size() && unsaved_input::holds(pages_[at].screen.data())) ++at;
    // The top page stays.
    if (at + 1 >= pages_.size()) return;
    Page oldest = std::move(pages_[at]);
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(at));
    dropScreen(oldest);
    // A page opened after it may use a controller it built.
    locator_.handOver(oldest.id, pages_[at].id);
    endWait(oldest.id, QVariant());
    emit pageClosed(oldest.id, QVariant());
  }
}

void Router::showTop() {
  if (pages_.empty()) return;
  if (!pages_.back().screen) {
    const Page top = pages_.back();
    const StoreOnlyReads onStore;
    const ServiceLocator::UseNote used(locator_);
    QWidget* screen = nullptr;
    try {
      screen = buildScreen(top.id, top.route, top.arguments, true);
      // The controllers it shows load again, from the store: the page shows
      // what the store holds now, as when it was opened.
      std::set<PageController*> loaded;
      for (PageController* c : used.controllers()) {
        if (loaded.insert(c).second) c->readyOnStore();
      }
    } catch (const std::exception& e) {
      logError("Router could not build " + top.route + " again: " + e.what());
    } catch (...) {
      logError("Router could not build " + top.route + " again");
    }
    // What the page registered stays with it until it closes.
    if (!screen) screen = new NotFound404Error(this);
    pages_.back().screen = screen;
    if (host_) host_->addWidget(screen);
  }
  if (host_) host_->setCurrentWidget(pages_.back().screen);
  giveFocusBack();
}

void Router::endWait(PageId id, const QVariant& result) {
  if (auto waiter = waiters_.extract(id)) {
    // The waiting coroutine goes on once the event loop turns, not in the
    // middle of this change of the stack.
    *waiter.mapped().result = result;
    QTimer::singleShot(0, [handle = waiter.mapped().handle] { handle.resume(); });
  }
}

void Router::closeTop(const QVariant& result, bool showNext) {
  Page page = std::move(pages_.back());
  pages_.pop_back();
  dropScreen(page);
  // Released before the page under is built again: nothing it built may stay
  // for that page's screen.
  locator_.releasePage(page.id);
  if (showNext) showTop();
  endWait(page.id, result);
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
  if (!pages_.empty()) closeTop(QVariant(), false);
  return open(kept, std::move(arguments));
}

Router::PageId Router::offAll(std::string_view route, QVariant arguments) {
  const std::string kept(route);
  while (!pages_.empty()) closeTop(QVariant(), false);
  return open(kept, std::move(arguments));
}

bool Router::back(QVariant result) {
  if (pages_.size() < 2) return false;
  closeTop(result, true);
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
