// The application at its minimum window size (851 x 650): nothing of the
// sign-in page, the framed pages or the notification panel is cut, and
// "Deconnexion" shows without scrolling. Pictures of each go to
// <build>/screenshots/.
#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "core/platform.h"
#include "domain/store/local_database.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/side_sheet.h"
#include "presentation/core/x_auto_complete_base.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/login/login_screen.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/main_window.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/screen_frame.h"
#include "presentation/main/side_menu.h"
#include "support/geometry_checks.h"

#ifndef ZELVORA_SCREENSHOT_DIR
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

constexpr QSize kMinimum(851, 650);

void shoot(QWidget* what, const QString& name) {
  test::settle();
  what->repaint();
  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString path = dir + "/" + name + ".png";
  EXPECT_TRUE(what->grab().save(path)) << path.toStdString();
}

// The side menu's entries scroll; everything else must show whole.
bool scrollingEntry(const QWidget* w) {
  for (const QWidget* a = w; a; a = a->parentWidget()) {
    if (qobject_cast<const DrawerListTile*>(a) || a->objectName() == "separator") return true;
  }
  return false;
}

TEST(MinimumSizeTest, OpeningSizeIsComfortableWithinTheScreen) {
  const struct {
    QSize available, opening;
  } cases[] = {{{1920, 1080}, {1280, 800}},
               {{1366, 728}, {1280, 728}},
               {{1024, 600}, {1024, 650}},
               {{800, 600}, kMinimum}};
  for (const auto& c : cases) {
    EXPECT_EQ(MainWindow::openingSize(c.available), c.opening) << c.available.width();
  }
}

TEST(MinimumSizeTest, SignInPage) {
  AppFonts::install();
  test::TempDir dir;
  ServiceLocator::instance().put(
      std::shared_ptr<objectdb::ObjectDb>(store::openLocalDatabase(dir.path())));
  {
    MainWindow window("/login");
    EXPECT_EQ(window.minimumSize(), kMinimum);
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(window.size(), MainWindow::openingSize(screen->availableGeometry().size()));
    window.resize(kMinimum);
    window.show();
    test::settle();
    auto* login = qobject_cast<LoginScreen*>(window.router().currentScreen());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(test::joined(test::cutControls(&window)), "");
    shoot(&window, "MinimumSize-LoginScreen");

    // Both fields' messages shown.
    QTest::mouseClick(login->connexionButton(), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(login->phoneOrEmailField()->errorText().isEmpty());
    EXPECT_EQ(test::joined(test::cutControls(&window)), "");
    shoot(&window, "MinimumSize-LoginScreen-messages");
    window.router().offAll("/login");
  }
  test::settle();
  ServiceLocator::instance().clear();
}

// Where the system makes the window narrower than it asks for (a phone's width), the pages keep
// the desktop's least size and scroll sideways rather than squeeze the desktop's layout; on a
// phone the window takes the screen's size and the phone's layout, with no desktop minimum.
TEST(MinimumSizeTest, PagesAreNeverLaidOutNarrowerThanTheMinimum) {
  AppFonts::install();
  test::TempDir dir;
  ServiceLocator::instance().put(
      std::shared_ptr<objectdb::ObjectDb>(store::openLocalDatabase(dir.path())));
  {
    MainWindow window("/login");
    window.resize(kMinimum);
    window.show();
    test::settle();
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("pagesScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget()->size(), kMinimum);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus) << "a click beside a field would take its focus";
    scroll->resize(390, 844);
    test::settle();
    EXPECT_EQ(scroll->widget()->width(), kMinimum.width());
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    window.router().offAll("/login");
  }
  Platform::setKind(PlatformKind::phone);
  {
    MainWindow window("/login");
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    EXPECT_EQ(window.size(), QGuiApplication::primaryScreen()->availableGeometry().size());
    EXPECT_EQ(window.findChild<QScrollArea*>(QStringLiteral("pagesScroll")), nullptr);
    window.router().offAll("/login");
  }
  Platform::setKind(std::nullopt);
  test::settle();
  ServiceLocator::instance().clear();
}

class MinimumSizeFrameTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    AppFonts::install();
    MenuFixture::SetUp();
    window->resize(kMinimum);
    pages->setGeometry(window->rect());
    menu->version = std::string("0.1.0");
    menu->notificationCount = 12;
  }

  ScreenFrame* frame() const { return dynamic_cast<ScreenFrame*>(router->currentScreen()); }
};

TEST_F(MinimumSizeFrameTest, FramedPages) {
  const struct {
    const char* route;
    const char* picture;
  } cases[] = {{"/clients", "MinimumSize-MenuScreen"},
               {"/clients/create", "MinimumSize-MenuScreenSimple"},
               {"/comptabilite", "MinimumSize-MenuScreen-home"}};
  for (const auto& c : cases) {
    router->offAll(c.route);
    idle();
    ScreenFrame* f = frame();
    ASSERT_NE(f, nullptr) << c.route;
    EXPECT_EQ(test::joined(test::cutControls(f, scrollingEntry)), "") << c.route;
    // The top bar's title, search field and actions side by side, each whole.
    QWidget* bar = f->findChild<QWidget*>("topBar");
    ASSERT_NE(bar, nullptr);
    std::vector<QWidget*> parts{f->titleLabel(), f->findChild<QWidget*>("actions")};
    // The search field gives way where the title and icons need the room.
    if (f->featureSearch() && f->featureSearch()->isVisible()) parts.push_back(f->featureSearch());
    for (QWidget* part : parts) {
      EXPECT_EQ(test::clipping(part, f), "") << c.route;
      for (QWidget* other : parts) {
        if (other == part) continue;
        const QRect a(part->mapTo(f, QPoint()), part->size());
        const QRect b(other->mapTo(f, QPoint()), other->size());
        EXPECT_FALSE(a.intersects(b)) << test::describe(part) << " overlaps " << test::describe(other);
      }
    }
    shoot(window.get(), c.picture);
    // The menu folds to its icons here; its toggle opens the whole menu, logout within reach.
    ASSERT_NE(f->sideMenu(), nullptr);
    EXPECT_TRUE(f->sideMenu()->isMin());
    f->openDrawer();
    auto* whole = f->findChild<SideMenu*>("drawerMenu");
    ASSERT_NE(whole, nullptr);
    QWidget* logout = whole->findChild<QWidget*>("logout");
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(test::clipping(logout, f), "") << "needs scrolling";
    shoot(window.get(), QString::fromUtf8(c.picture) + QStringLiteral("-menu"));
    f->closeDrawer();
  }
}

TEST_F(MinimumSizeFrameTest, EmptyNotificationPanel) {
  router->offAll("/clients");
  idle();
  test::runTask(menu->openNotification(window->size(), window.get()));
  auto* sheet = window->findChild<SideSheet*>();
  ASSERT_NE(sheet, nullptr);
  auto* empty = sheet->findChild<NoDataWidget*>();
  ASSERT_NE(empty, nullptr);
  test::settle();
  EXPECT_EQ(test::joined(test::cutControls(sheet->panel())), "");
  shoot(window.get(), "MinimumSize-Notifications-empty");
}

}  // namespace
}  // namespace zelvora
