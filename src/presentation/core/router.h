#pragma once

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/service_locator.h"
#include "presentation/core/page_registry.h"

namespace zelvora {

// The stack of open pages, shown in a QStackedWidget (top page current).
// Opening a route looks it up in the page table (the query part ignored),
// runs the page's binding and builds its screen with the page as the service
// locator's current page, so the controllers built then belong to it; a route
// with no page shows the not-found page. Closing a page releases what belongs
// to it. A page whose route the role may not open still opens: its frame
// shows the refusal. A page whose screen is not set shows the not-found page,
// inside the registry's frame when it has one.
//
// Only the top page and the few under it keep their screens, and a page
// deeper whose forms hold unsaved input (unsaved_input::holds); another page
// deeper keeps its route and arguments (and its controllers) and its screen
// is built again when it is on top once more, its reads taking the store as
// it is (StoreOnlyReads). Beyond kRememberedPages the oldest page above the
// start page that holds no unsaved input is let go, what it built handed to
// the page above it; a page holding some is never let go (the stack grows by
// those). A page shown again gets the keyboard focus back on the
// input that last had it inside it (whatever took the focus afterwards), or
// where it was when another page covered it.
class Router : public QObject {
  Q_OBJECT

 public:
  using PageId = std::uint64_t;

  // The pages that keep their screens, the top one included.
  static constexpr std::size_t kBuiltPages = 3;
  // The pages the stack remembers, besides those holding unsaved input.
  static constexpr std::size_t kRememberedPages = 48;
  static_assert(kRememberedPages >= 2, "the start page and one above it");

  Router(QStackedWidget* host, const PageRegistry& registry = PageRegistry::instance(),
         ServiceLocator& locator = ServiceLocator::instance(), QObject* parent = nullptr);
  // Closes every page, top first.
  ~Router() override;

  // Opens `route` on top of the current page. Where `route` is a page of the
  // table's own (not a child page), opened without arguments, and a page of
  // the stack opened so keeps a screen holding unsaved input, the new page
  // shows that very screen, its focus where it was, whoever opens it (the
  // side menu, another page's button); the page it leaves keeps its route and
  // its screen is built again when it is on top once more. Nothing is built
  // or read for it.
  PageId push(std::string_view route, QVariant arguments = {});
  // Opens `route` and completes with the result the page is closed with.
  QCoro::Task<QVariant> pushAndWait(std::string route, QVariant arguments = {});
  // Closes the top page, then opens `route` in its place.
  PageId replace(std::string_view route, QVariant arguments = {});
  // Closes every page, then opens `route`.
  PageId offAll(std::string_view route, QVariant arguments = {});
  // Closes the top page when there is a page below it; false otherwise.
  bool back(QVariant result = {});

  // Opens a route that comes from stored data (a notification's route) only
  // when it names a page of the table that the current role may open.
  std::optional<PageId> pushStoredRoute(std::string_view route);

  // The route of the top page as it was opened; "" with no page.
  std::string currentRoute() const;
  QWidget* currentScreen() const;
  // The id of the top page; 0 with no page.
  PageId currentPageId() const { return pages_.empty() ? 0 : pages_.back().id; }
  std::size_t depth() const { return pages_.size(); }
  std::vector<std::string> routes() const;

  // The role check of the current route (Routes::haveRoleAccess).
  bool haveRoleAccess() const;
  // The title of the current route's page; "" when it has none.
  std::string currentPageTitle() const;

 signals:
  void routeChanged(const QString& route);
  void pageClosed(quint64 pageId, const QVariant& result);

 private:
  struct Page {
    PageId id = 0;
    std::string route;
    QVariant arguments;
    QPointer<QWidget> screen;  // null while only remembered
    // The input that last had the focus inside its screen, else its screen's
    // focus when another page covered it.
    QPointer<QWidget> focus;
  };

  // A coroutine waiting for a page to close, and where its result goes.
  struct Waiter {
    std::coroutine_handle<> handle;
    QVariant* result = nullptr;
  };

  class ClosedAwaiter {
   public:
    ClosedAwaiter(Router* router, PageId id) : router_(router), id_(id) {}
    bool await_ready() const { return router_.isNull() || !router_->isOpen(id_); }
    void await_suspend(std::coroutine_handle<> handle) {
      router_->waiters_[id_] = Waiter{handle, &result_};
    }
    QVariant await_resume() { return std::move(result_); }

   private:
    QPointer<Router> router_;
    PageId id_;
    QVariant result_;
  };

  bool isOpen(PageId id) const;

  PageId open(std::string_view route, QVariant arguments);
  // A new page takes the screen holding unsaved input that a page of the
  // stack on its route keeps, if any (see push).
  void takeDraft(Page& page);
  // An input that takes the focus is noted for the page whose screen holds it.
  void noteInput(QWidget* now);
  static bool canTakeFocus(const Page& page, const QWidget* focus);
  // Notes where the focus is on the top page's screen, which is to be covered.
  void noteFocus();
  // The focus goes back where it was on the top page's screen.
  void giveFocusBack();
  // `showNext`: the page under it becomes current, its screen built again
  // when it has none.
  void closeTop(const QVariant& result, bool showNext);
  void showTop();
  // Drops the screens below the built pages (but those holding unsaved
  // input) and lets the oldest pages above the start page go (but those
  // holding unsaved input).
  void letGoBelow();
  void dropScreen(Page& page);
  // The waiter of a closed page goes on with `result`.
  void endWait(PageId id, const QVariant& result);
  // `again`: a page of the stack built once more; a failure then leaves what
  // the page registered to it.
  QWidget* buildScreen(PageId id, std::string_view route, const QVariant& arguments, bool again);

  QPointer<QStackedWidget> host_;
  const PageRegistry& registry_;
  ServiceLocator& locator_;
  std::deque<Page> pages_;
  std::map<PageId, Waiter> waiters_;
  PageId nextId_ = 0;
};

}  // namespace zelvora
