/*
 * Exercises a registry that holds one shared instance per type, given at once with put or built by
 * a lazy builder on the first lookup. The locator drives the life steps of the controllers it
 * holds: init on registration or building, ready once the event loop has turned, close when their
 * entry goes. The test controllers write these steps into a vector owned by the test, and
 * comparing that vector shows which steps ran and in what order.
 */
#include "core/service_locator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

namespace zelvora {
namespace {

struct Preferences {
  std::string name;
};

struct Session {
  virtual ~Session() = default;
  virtual std::string who() const = 0;
};
struct FixedSession : Session {
  std::string who() const override { return "ada"; }
};

// Records its life steps in a shared journal.
class JournalController : public PageController {
 public:
  // The journal is borrowed, not owned: it must outlive the controller, because onClose still
  // writes to it.
  explicit JournalController(std::vector<std::string>* journal) : journal_(journal) {}
  QCoro::Task<> onInit() override {
    // Written before the first co_await, so the entry is already in the journal when put or find
    // returns.
    journal_->push_back("init");
    co_await PageController::onInit();
  }
  QCoro::Task<> onReady() override {
    journal_->push_back("ready");
    co_return;
  }
  void onClose() override { journal_->push_back("close"); }

 private:
  std::vector<std::string>* journal_;
};

// Same behaviour under a second type. Entries are keyed by type, so a test needs this to hold two
// controllers in one locator.
class OtherController : public JournalController {
  using JournalController::JournalController;
};

// Delivers the events waiting in the queue, which is what lets a deferred onReady run.
void turnEventLoop() { QCoreApplication::processEvents(); }

TEST(ServiceLocator, PutKeepsTheFirstInstance) {
  ServiceLocator locator;
  auto first = locator.put(std::make_shared<Preferences>(Preferences{"first"}));
  auto second = locator.put(std::make_shared<Preferences>(Preferences{"second"}));
  EXPECT_EQ(first, second);
  EXPECT_EQ(locator.get<Preferences>().name, "first");

  // An interface is registered under its own type.
  locator.put<Session>(std::make_shared<FixedSession>());
  EXPECT_EQ(locator.get<Session>().who(), "ada");
  // Lookup goes by the registered type and not by the type of the object, so the concrete type is
  // unknown here: find answers with null where get throws.
  EXPECT_EQ(locator.find<FixedSession>(), nullptr);
  EXPECT_THROW(locator.get<FixedSession>(), ServiceNotFound);
}

TEST(ServiceLocator, LazyBuilderRunsOnceAtFirstLookup) {
  ServiceLocator locator;
  int builds = 0;
  locator.lazyPut<Preferences>([&] {
    ++builds;
    return std::make_shared<Preferences>(Preferences{"built"});
  });
  // The first builder keeps its place, as with put. This one reports a failure from inside its
  // body, so the test fails if it is ever run.
  locator.lazyPut<Preferences>([&] {
    ADD_FAILURE() << "second builder used";
    return std::make_shared<Preferences>();
  });
  EXPECT_TRUE(locator.isRegistered<Preferences>());
  // Registered and built are separate states: a lazy entry counts as registered before its builder
  // has run.
  EXPECT_FALSE(locator.isBuilt<Preferences>());
  EXPECT_EQ(builds, 0);
  auto a = locator.find<Preferences>();
  auto b = locator.find<Preferences>();
  EXPECT_EQ(a, b);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(a->name, "built");
}

TEST(ServiceLocator, BuilderThatNeedsItselfIsRefused) {
  ServiceLocator locator;
  // Looking up the type from within its own builder would recurse without end, so the locator has
  // to notice the nested lookup and throw.
  locator.lazyPut<Preferences>([&] {
    locator.find<Preferences>();
    return std::make_shared<Preferences>();
  });
  EXPECT_THROW(locator.find<Preferences>(), std::logic_error);
  // The entry is still usable once the fault is gone.
  EXPECT_TRUE(locator.remove<Preferences>());
  locator.lazyPut<Preferences>([] { return std::make_shared<Preferences>(Preferences{"ok"}); });
  EXPECT_EQ(locator.get<Preferences>().name, "ok");
}

TEST(ServiceLocator, PageEntriesLeaveWithTheirPagePermanentOnesStay) {
  std::vector<std::string> journal;  // outlives the locator, which closes what it holds
  ServiceLocator locator;
  locator.put(std::make_shared<Preferences>());  // permanent
  {
    // While this scope is alive, new entries belong to page 7. The put above ran outside a scope,
    // which makes its entry permanent.
    ServiceLocator::PageScope page(locator, 7);
    locator.lazyPut<JournalController>(
        [&] { return std::make_shared<JournalController>(&journal); });
  }
  {
    // Built while page 8 (a child page) is being built: it belongs to page 8.
    ServiceLocator::PageScope child(locator, 8);
    locator.lazyPut<OtherController>([&] { return std::make_shared<OtherController>(&journal); });
    ASSERT_NE(locator.find<OtherController>(), nullptr);
  }
  locator.releasePage(7);
  EXPECT_FALSE(locator.isRegistered<JournalController>());  // never built, still released
  EXPECT_TRUE(locator.isRegistered<OtherController>());
  locator.releasePage(8);
  EXPECT_FALSE(locator.isRegistered<OtherController>());
  EXPECT_TRUE(locator.isRegistered<Preferences>());
  // Both steps come from OtherController. The controller of page 7 was never built, so it had
  // nothing to start or close, and no ready appears because the event loop never turned.
  EXPECT_EQ(journal, (std::vector<std::string>{"init", "close"}));
}

TEST(ServiceLocator, ControllerStartsOnRegistrationAndIsReadyAfterTheLoopTurns) {
  std::vector<std::string> journal;  // outlives the locator, which closes what it holds
  ServiceLocator locator;
  auto controller = locator.put(std::make_shared<JournalController>(&journal));
  EXPECT_TRUE(controller->isStarted());
  EXPECT_EQ(journal, (std::vector<std::string>{"init"}));
  turnEventLoop();
  EXPECT_EQ(journal, (std::vector<std::string>{"init", "ready"}));

  // A controller that goes before the loop turns never gets ready.
  locator.lazyPut<OtherController>([&] { return std::make_shared<OtherController>(&journal); });
  // This pointer keeps the controller alive after its entry is removed, so that isClosed can still
  // be asked.
  auto other = locator.find<OtherController>();
  locator.remove<OtherController>();
  EXPECT_TRUE(other->isClosed());
  turnEventLoop();
  // The second init and the close belong to OtherController. The first controller is still
  // registered and has not been closed.
  EXPECT_EQ(journal, (std::vector<std::string>{"init", "ready", "init", "close"}));
}

TEST(ServiceLocator, ClearClosesEveryController) {
  std::vector<std::string> journal;  // outlives the locator, which closes what it holds
  ServiceLocator locator;
  locator.put(std::make_shared<JournalController>(&journal));
  locator.clear();
  EXPECT_EQ(locator.size(), 0u);
  EXPECT_EQ(journal, (std::vector<std::string>{"init", "close"}));
}

}  // namespace
}  // namespace zelvora
