// The keyboard in the shell: the focus ring, Escape on what lies over the
// pages, and the way out of a page that is not built yet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "presentation/core/confirm_dialog.h"
#include "presentation/core/focus_ring.h"
#include "presentation/core/side_sheet.h"
#include "presentation/core/x_auto_complete_base.h"
#include "presentation/core/x_button.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/screen_frame.h"

namespace zelvora {
namespace {

class KeyboardTest : public test::MenuFixture {
 protected:
  // The ring is installed before the window becomes active, and activation is waited for, because
  // Qt reports keyboard focus only inside an active window.
  void SetUp() override {
    MenuFixture::SetUp();
    FocusRing::install();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    test::settle();
  }

  // Null when the current screen is not a ScreenFrame; the tests use the result unchecked, so they
  // open a framed page first.
  ScreenFrame* frame() const { return dynamic_cast<ScreenFrame*>(router->currentScreen()); }

  // Escape where the keyboard focus is.
  void escape() {
    // The application has no focus widget while none of its windows is active; the window still
    // remembers which child would get the focus.
    QWidget* focused = QApplication::focusWidget();
    if (!focused) focused = window->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Escape);
    test::settle();
  }
};

TEST_F(KeyboardTest, RingFollowsTheKeyboardFocusOnly) {
  router->offAll("/clients");
  idle();
  QWidget* bell = frame()->bellButton();
  auto* searchEdit = frame()->featureSearch()->findChild<QLineEdit*>();
  ASSERT_NE(searchEdit, nullptr);

  bell->setFocus(Qt::TabFocusReason);
  test::settle();
  FocusRing* ring = FocusRing::current();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->target(), bell);
  // A widget's geometry is relative to its parent, so the bell's corner is mapped into the ring's
  // parent before the two are compared.
  const QRect bellArea(bell->mapTo(ring->parentWidget(), QPoint()), bell->size());
  EXPECT_TRUE(ring->geometry().contains(bellArea));
  // contains() also accepts an equal rectangle; the greater width shows that the ring reaches
  // beyond the bell.
  EXPECT_GT(ring->geometry().width(), bellArea.width());

  // A text field shows its caret; a click shows no ring.
  searchEdit->setFocus(Qt::TabFocusReason);
  test::settle();
  EXPECT_EQ(ring->target(), nullptr);
  bell->setFocus(Qt::MouseFocusReason);
  test::settle();
  EXPECT_EQ(ring->target(), nullptr);
  // The focus leaves the bell first: setFocus() on a widget that already has it sends no new focus
  // event, so the Backtab reason would go unnoticed.
  searchEdit->setFocus(Qt::MouseFocusReason);
  bell->setFocus(Qt::BacktabFocusReason);
  test::settle();
  EXPECT_EQ(ring->target(), bell);
  bell->hide();
  // Qt may hand the focus of a hidden widget to another one, so only the bell itself is ruled out
  // as target.
  EXPECT_NE(ring->target(), bell);
}

TEST_F(KeyboardTest, EscapeClosesTheSideSheetAndTheDialog) {
  router->offAll("/clients");
  idle();
  QWidget* bell = frame()->bellButton();
  bell->setFocus(Qt::TabFocusReason);
  test::runTask(menu->openNotification(window->size(), window.get()));
  // A QPointer turns null when its object is deleted, so the check after Escape can accept a sheet
  // either closed or already gone.
  QPointer<SideSheet> sheet = window->findChild<SideSheet*>();
  ASSERT_NE(sheet, nullptr);
  escape();
  EXPECT_TRUE(sheet.isNull() || sheet->isClosed());
  EXPECT_EQ(router->currentRoute(), "/clients");  // the page stays
  EXPECT_TRUE(bell->hasFocus());                  // the focus goes back

  bool answered = false;
  // Starts as the opposite of the expected answer, so a false at the end must have come from the
  // signal.
  bool confirmed = true;
  ConfirmDialog* dialog = ConfirmDialog::open(window.get(), {.title = "Deconnexion"});
  QObject::connect(dialog, &ConfirmDialog::finished, [&](bool c) {
    answered = true;
    confirmed = c;
  });
  escape();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(Navigator::instance().topOverlay(), nullptr);
  EXPECT_EQ(router->currentRoute(), "/clients");
}

}  // namespace
}  // namespace zelvora
