/*
 * Exercises the toast bars raised through CustomToast and checks what stands in the shared
 * ToastQueue afterwards. A typical test raises one or more toasts, reads the bar on show from the
 * queue, looks up its parts by object name, then ends it by a click, a swipe, the close step or
 * runOut(). The open flags, the number waiting and the router's depth tell whether closing had its
 * full effect. The queue and the Navigator are singletons, so a grace time, slide duration or
 * router set in a test stays until it is set again. Tests about pages call openTwoPages() first.
 */
#include "presentation/core/custom_toast.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "presentation/core/page_registry.h"
#include "presentation/core/popover.h"
#include "presentation/core/quantity_keypad.h"
#include "presentation/core/router.h"
#include "presentation/core/toast_error_toaster.h"
#include "presentation/core/x_button.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

using namespace std::chrono_literals;

class CustomToastTest : public test::WidgetTest {
 protected:
  static ToastQueue& queue() { return ToastQueue::instance(); }
  static ToastBar* showing() { return queue().current(); }
  // Gives an empty string when there is no bar or no label of that name, so a comparison fails
  // with a message instead of dereferencing null.
  static QString text(ToastBar* bar, const char* name) {
    auto* label = bar ? bar->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
  }
  // Needs a bar that is showing: the pointer is used unchecked.
  static void clickClose(ToastBar* bar) {
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("close")), Qt::LeftButton);
  }

  // Two pages on a router the close step knows.
  void openTwoPages() {
    // Leaves /clients on top of /devis, a depth of 2, so a single back still has a page to return
    // to. The Navigator gets a plain pointer while the fixture keeps ownership.
    router = std::make_unique<Router>(&pages, registry, locator);
    Navigator::instance().setRouter(router.get());
    router->push("/devis");
    router->push("/clients");
  }

  QStackedWidget pages;
  PageRegistry registry;
  ServiceLocator locator;
  // Declared last so that it is destroyed first, while the stacked widget, registry and locator it
  // was built with still exist.
  std::unique_ptr<Router> router;
};

// Each kind can be closed by hand and leaves on its own after a few seconds,
// errors a little later; a success looks like one, its action included.
TEST_F(CustomToastTest, EachKindHasItsTitleDefaultTextColourDurationAndCloseIcon) {
  struct Row {
    std::function<void()> show;
    QString title;
    QString message;
    QColor colour;
    std::chrono::milliseconds duration;
    bool action;
  };
  // An action lengthens a success from 2 to 5 seconds, which leaves time to press it. Calls
  // without a message show the default text of their kind.
  const Row rows[] = {
      {[] { CustomToast::errorToast(); }, "Erreur", "Un probleme est survenu",
       QColor(0xFF, 0x4C, 0x00), 6s, false},
      {[] { CustomToast::errorToast(QStringLiteral("Stock insuffisant")); }, "Erreur",
       "Stock insuffisant", QColor(0xFF, 0x4C, 0x00), 6s, false},
      {[] { CustomToast::successToast(); }, "Success", QString::fromUtf8("Tache bien effectuée "),
       QColor(0x2C, 0x85, 0x1E), 2s, false},
      {[] { CustomToast::successToast({.message = QStringLiteral("Enregistre")}); }, "Success",
       "Enregistre", QColor(0x2C, 0x85, 0x1E), 2s, false},
      {[] {
         CustomToast::successToast(
             {.message = QStringLiteral("Fichier sauvegarde"), .actionLabel = "Ouvrir", .action = [] {}});
       },
       "Success", "Fichier sauvegarde", QColor(0x2C, 0x85, 0x1E), 5s, true},
      {[] {
         CustomToast::warningToast(
             QStringLiteral("Voir"), [] {}, QStringLiteral("Stock bas"));
       },
       "Attention", "Stock bas", QColor(0xFF, 0x9B, 0x00), 5s, true},
  };
  // Each pass must close its own bar before the next one. Two error rows follow each other, and a
  // second error is dropped while the first is open, so the loop would otherwise read the old bar.
  for (const Row& r : rows) {
    r.show();
    ToastBar* bar = showing();
    ASSERT_NE(bar, nullptr) << r.title.toStdString();
    EXPECT_EQ(text(bar, "title"), r.title);
    EXPECT_EQ(text(bar, "message"), r.message);
    EXPECT_EQ(bar->background(), r.colour);
    EXPECT_EQ(bar->duration(), r.duration);
    EXPECT_LE(bar->duration(), 6s) << "leaves on its own after a few seconds";
    // The button exists just when the row gives an action, so both its presence and its absence
    // are checked.
    EXPECT_EQ(bar->findChild<XButton*>(QStringLiteral("action")) != nullptr, r.action);
    // At the top of the window, across its whole width.
    EXPECT_EQ(bar->parentWidget(), window.get());
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(bar->width(), window->width());
    clickClose(bar);
    EXPECT_EQ(showing(), nullptr) << r.message.toStdString();
    test::settle();
  }
}

// The top bar's icons stay in reach: bars show below it, slide or not, and
// after the window is resized.
TEST_F(CustomToastTest, BarsShowBelowTheTopBar) {
  // The bar is not passed to the queue: the test just makes it a child of the window under the
  // name topBar.
  auto* topBar = new QWidget(window.get());
  topBar->setObjectName(QStringLiteral("topBar"));
  topBar->setGeometry(0, 0, window->width(), 56);
  topBar->show();
  // With 200 ms of sliding the bar must still stand at y = 56 straight after the call, unlike in a
  // window without a top bar, where it starts above the edge.
  for (const int slide : {0, 200}) {
    queue().setSlideDuration(slide);
    CustomToast::errorToast(QStringLiteral("Categorie introuvable"));
    ToastBar* bar = showing();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->y(), 56) << slide;
    // Window and top bar both change size, so the toast has to move from y = 56 to 64 and take the
    // new width of 900.
    window->resize(900, 650);
    topBar->resize(900, 64);
    test::settle();
    EXPECT_EQ(bar->geometry(), QRect(0, 64, 900, bar->height())) << slide;
    EXPECT_FALSE(bar->geometry().intersects(topBar->geometry())) << slide;
    clickClose(bar);
    EXPECT_FALSE(CustomToast::errorToastOpen()) << "closes at once, never passing over the bar";
    // Puts the sizes back, since the second pass expects y = 56 again.
    window->resize(1000, 700);
    topBar->resize(1000, 56);
  }
}

// A bar leaves when the page it was shown on closes or another page opens
// over it; right after it was asked for, it follows the page change instead
// (the action that asked for it goes on on another page).
TEST_F(CustomToastTest, BarsLeaveWithTheirPage) {
  openTwoPages();
  CustomToast::errorToast(QStringLiteral("Synchronisation impossible"));
  // The push comes straight after the toast, within the page grace, so the bar moves on to the new
  // page.
  router->push("/produits");
  EXPECT_EQ(text(showing(), "message"), "Synchronisation impossible") << "within the first second";
  // Empties the queue, as an error still open would make the next one be dropped.
  queue().clear();
  test::settle();

  // Without grace, a page change takes effect on bars however new they are.
  queue().setPageGrace(0);
  CustomToast::errorToast(QStringLiteral("Categorie introuvable"));
  // Waits behind the error, so the push has to remove both a bar on show and a queued one.
  CustomToast::successToast({.message = QStringLiteral("waits")});
  ASSERT_NE(showing(), nullptr);
  router->push("/clients");
  EXPECT_FALSE(CustomToast::errorToastOpen());
  EXPECT_FALSE(queue().isBusy()) << "the waiting one belonged to the page too";

  CustomToast::errorToast(QStringLiteral("on /clients"));
  // Returns to /produits, the page that the last toast of this test then belongs to.
  router->back();
  EXPECT_FALSE(CustomToast::errorToastOpen());

  // A bar whose page stays on top stays.
  CustomToast::errorToast(QStringLiteral("on /produits"));
  test::settle();
  EXPECT_EQ(text(showing(), "message"), "on /produits");
  // The queue outlives the test, so the grace goes back to one second for whatever runs next.
  queue().setPageGrace(1000);
}

// A second error is discarded rather than queued, hence nothing waiting. Closing the first clears
// the flag, and the third is shown again.
TEST_F(CustomToastTest, SecondErrorIsDroppedUntilTheFirstHasClosed) {
  CustomToast::errorToast(QStringLiteral("first"));
  CustomToast::errorToast(QStringLiteral("second"));
  EXPECT_TRUE(CustomToast::errorToastOpen());
  EXPECT_EQ(text(showing(), "message"), "first");
  EXPECT_EQ(queue().waiting(), 0u);

  clickClose(showing());
  EXPECT_EQ(showing(), nullptr);
  EXPECT_FALSE(CustomToast::errorToastOpen());

  CustomToast::errorToast(QStringLiteral("third"));
  EXPECT_EQ(text(showing(), "message"), "third");
}

TEST_F(CustomToastTest, WarningsOneAtATimeButtonRunsItsActionAndTheToastStays) {
  // The first action adds 1 and the second would add 100, so a total of 2 after two clicks shows
  // that both ran the first warning's action and that the dropped one left no trace.
  int runs = 0;
  CustomToast::warningToast(
      QStringLiteral("Recharger"), [&] { ++runs; }, QStringLiteral("Connexion perdue"));
  CustomToast::warningToast(
      QStringLiteral("Autre"), [&] { runs += 100; }, QStringLiteral("x"));
  ToastBar* bar = showing();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(queue().waiting(), 0u);
  auto* button = bar->findChild<XButton*>(QStringLiteral("action"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->label(), "RECHARGER");
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(runs, 2);
  // Pressing the action does not close the warning: the same bar is still current and has to be
  // closed by hand.
  EXPECT_EQ(showing(), bar);
  EXPECT_TRUE(CustomToast::warningToastOpen());
  clickClose(bar);
  EXPECT_FALSE(CustomToast::warningToastOpen());
}

TEST_F(CustomToastTest, ToastsQueueUpAndShowInTurn) {
  CustomToast::errorToast(QStringLiteral("e"));
  CustomToast::successToast({.message = QStringLiteral("s1")});
  CustomToast::successToast({.message = QStringLiteral("s2")});
  EXPECT_EQ(text(showing(), "message"), "e");
  // The bar on show is not counted as waiting: three toasts make one shown and two queued.
  EXPECT_EQ(queue().waiting(), 2u);

  // Closing the error by hand brings the first success up at once.
  clickClose(showing());
  EXPECT_EQ(text(showing(), "message"), "s1");
  // Its time running out brings the next one.
  showing()->runOut();
  EXPECT_EQ(text(showing(), "message"), "s2");
  showing()->runOut();
  EXPECT_EQ(showing(), nullptr);
  EXPECT_FALSE(queue().isBusy());
}

TEST_F(CustomToastTest, TimeRunningOutClosesTheBarAndClearsItsFlag) {
  CustomToast::errorToast();
  ToastBar* bar = showing();
  ASSERT_TRUE(bar->isStarted());
  // Ends the bar's time directly, which spares the test the six seconds an error stays.
  bar->runOut();
  EXPECT_FALSE(CustomToast::errorToastOpen());
  EXPECT_EQ(showing(), nullptr);
}

TEST_F(CustomToastTest, SwipeSidewaysClosesOnlyWhenFarEnough) {
  CustomToast::errorToast();
  ToastBar* bar = showing();
  const QPoint start(bar->width() / 2, 5);
  // A short drag springs back.
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  // 30 pixels to the right is under the distance that dismisses, so the bar returns to x = 0 and
  // stays current.
  QTest::mouseMove(bar, start + QPoint(30, 0));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(30, 0));
  EXPECT_EQ(showing(), bar);
  EXPECT_EQ(bar->x(), 0);
  // Half the width sends it away.
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  // The press began at half the width, so this drag to the left ends at x = 0. It also covers the
  // direction opposite to the first drag.
  QTest::mouseMove(bar, start - QPoint(bar->width() / 2, 0));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, start - QPoint(bar->width() / 2, 0));
  EXPECT_EQ(showing(), nullptr);
  EXPECT_FALSE(CustomToast::errorToastOpen());
}

TEST_F(CustomToastTest, BarsSlideInAndOut) {
  // The slide takes 200 ms, and the waits below allow up to 2000 ms so that a slow machine does
  // not fail them.
  queue().setSlideDuration(200);
  CustomToast::errorToast();
  ToastBar* bar = showing();
  EXPECT_LT(bar->y(), 0);  // starts above the window
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->y() == 0; }, 2000));
  // The close step starts the slide out. The open flag holds until the bar has really gone, not
  // just until closing was asked for.
  Navigator::instance().back();
  EXPECT_TRUE(CustomToast::errorToastOpen());  // still sliding out
  EXPECT_TRUE(QTest::qWaitFor([] { return !CustomToast::errorToastOpen(); }, 2000));
}

TEST_F(CustomToastTest, CloseStepClosesTheToastThenThePopoverThenThePage) {
  // Three things are stacked here: two pages, a popover and a toast. Each back must remove just
  // the topmost, so the depth stays at 2 for the first two calls.
  openTwoPages();
  auto* anchor = place(new QWidget(), QSize(50, 20));
  auto* popover = Popover::open(anchor, new QWidget(), {});
  CustomToast::errorToast();

  Navigator::instance().back();
  EXPECT_FALSE(CustomToast::errorToastOpen());
  EXPECT_FALSE(popover->isClosed());
  EXPECT_EQ(router->depth(), 2u);

  Navigator::instance().back();
  EXPECT_TRUE(popover->isClosed());
  EXPECT_EQ(router->depth(), 2u);

  Navigator::instance().back();
  EXPECT_EQ(router->depth(), 1u);
  Navigator::instance().back();  // nothing below the last page
  EXPECT_EQ(router->depth(), 1u);
}

TEST_F(CustomToastTest, SuccessWithBackLeavesTheSavedPageEvenWhileAnotherToastShows) {
  openTwoPages();
  CustomToast::errorToast(QStringLiteral("earlier"));
  // The page is left at once, although the success toast itself has to queue behind the earlier
  // error.
  CustomToast::successToast({.back = true});
  // The form is gone, so it cannot be saved a second time.
  EXPECT_EQ(router->routes(), std::vector<std::string>{"/devis"});
  EXPECT_EQ(text(showing(), "message"), "earlier");
  EXPECT_EQ(queue().waiting(), 1u);

  clickClose(showing());
  EXPECT_EQ(text(showing(), "title"), "Success");
}

// The caller takes a quantity above 0 only, as the point of sale does.
TEST_F(CustomToastTest, KeypadAddsTheKeysAndDeliversOnTerminer) {
  struct Row {
    std::vector<QString> keys;
    // Empty when the keypad is cancelled and the callback must not run.
    std::optional<int> delivered;
  };
  // The keys add up: 5 + 5 + 1000 = 1010, and 1 to 10 give 55, plus 50, 100 and 500 makes 705.
  // Clean sets the sum back to 0, and Terminer without a quantity still delivers that 0.
  const Row rows[] = {
      {{"+5", "+5", "+1000", "Terminer"}, 1010},
      {{"+20", "Clean", "Terminer"}, 0},
      {{"Terminer"}, 0},
      {{"+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+9", "+10", "+50", "+100", "+500",
        "Terminer"},
       705},
      {{"+100", "Annuler"}, std::nullopt},
  };
  for (const Row& r : rows) {
    std::vector<int> received;
    testing::internal::CaptureStdout();
    // The returned value tells whether the quantity was accepted. On 0 the caller raises its own
    // error and returns false, which keeps the success toast away.
    CustomToast::toastKeybord([&](int q) {
      received.push_back(q);
      if (q == 0) CustomToast::errorToast(QStringLiteral("Quantite null ou stock epuise"));
      return q > 0;
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "toastKeybord\n");
    ASSERT_NE(showing(), nullptr);
    auto* keypad = qobject_cast<QuantityKeypad*>(showing()->content());
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(CustomToast::keypadOpen());
    EXPECT_EQ(showing()->duration(), 7200s);
    // Keys are found by the text on them. The last one in each row is Terminer or Annuler, and it
    // closes the keypad.
    for (const QString& key : r.keys) QTest::mouseClick(keypad->key(key), Qt::LeftButton);

    EXPECT_FALSE(CustomToast::keypadOpen());
    if (r.delivered) {
      // A vector with one element also proves that the callback ran once.
      EXPECT_EQ(received, std::vector<int>{*r.delivered});
      // Then the success toast with its default text, unless the caller refused.
      EXPECT_EQ(text(showing(), "message"), *r.delivered > 0
                                                ? QString::fromUtf8("Tache bien effectuée ")
                                                : QStringLiteral("Quantite null ou stock epuise"));
      EXPECT_EQ(queue().waiting(), 0u);
    } else {
      EXPECT_TRUE(received.empty());
      EXPECT_EQ(showing(), nullptr);
    }
    // Rows with a delivered quantity leave a toast on show, which would stand before the next
    // keypad.
    queue().clear();
    test::settle();
  }
}

TEST_F(CustomToastTest, SecondKeypadIsIgnoredAndTheOpenOneKeepsItsQuantity) {
  // -1 means nothing was delivered, and 999 would betray that the second call had replaced the
  // callback of the open keypad.
  int delivered = -1;
  CustomToast::toastKeybord([&](int q) {
    delivered = q;
    return true;
  });
  auto* keypad = qobject_cast<QuantityKeypad*>(showing()->content());
  QTest::mouseClick(keypad->key("+3"), Qt::LeftButton);
  testing::internal::CaptureStdout();
  // The ignored call still prints its name, but it neither queues a keypad nor resets the 3
  // already entered.
  CustomToast::toastKeybord([&](int) {
    delivered = 999;
    return true;
  });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "toastKeybord\n");
  EXPECT_EQ(queue().waiting(), 0u);
  EXPECT_EQ(keypad->quantityLabel()->text(), "3");
  QTest::mouseClick(keypad->key("Terminer"), Qt::LeftButton);
  EXPECT_EQ(delivered, 3);
}

TEST_F(CustomToastTest, KeypadThatRunsOutDeliversNothing) {
  bool delivered = false;
  // Sets the flag and returns true in one expression, so any call at all would show up below.
  CustomToast::toastKeybord([&](int) { return delivered = true; });
  showing()->runOut();
  EXPECT_FALSE(delivered);
  EXPECT_FALSE(CustomToast::keypadOpen());
  EXPECT_EQ(showing(), nullptr);
}

TEST_F(CustomToastTest, HttpFailuresShowTheErrorToast) {
  ToastErrorToaster toaster;
  // Called through the interface, as a caller that knows just ErrorToaster would do.
  ErrorToaster& asInterface = toaster;
  asInterface.errorToast("Identifiants incorrects");
  EXPECT_EQ(text(showing(), "title"), "Erreur");
  EXPECT_EQ(text(showing(), "message"), "Identifiants incorrects");
}

TEST_F(CustomToastTest, ABarWhoseWindowGoesAwayStillReportsClosed) {
  CustomToast::errorToast();
  CustomToast::successToast();
  // Destroying the window takes its child bar along without any close. The error flag must still
  // clear, or later errors would be dropped as duplicates.
  window.reset();
  EXPECT_FALSE(CustomToast::errorToastOpen());
  // Gives the fixture and the queue a live window again, so neither is left with the destroyed
  // one.
  window = std::make_unique<QWidget>();
  queue().setHost(window.get());
}

}  // namespace
}  // namespace zelvora
