#pragma once

// The application's own pages in a shown window, opened from the side menu as
// a person does: a click through the window on the entry scrolled into view,
// so what takes the focus on the way takes it here too.

#include <QAbstractButton>
#include <QScrollArea>
#include <QString>

#include "app/feature_pages.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/permanent_controllers.h"
#include "presentation/main/screen_frame.h"

namespace zelvora::test {

class SideMenuFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    registerFeaturePages(registry);
    registerPermanentControllers();
    window->resize(1366, 900);
    pages->setGeometry(window->rect());
  }

  ScreenFrame* frame() const { return dynamic_cast<ScreenFrame*>(router->currentScreen()); }

  // A click where a person makes it, through the window, on `w` scrolled into view.
  static void clickShown(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(w);
    }
    settle();
    clickInWindow(w);
  }

  // Taps the side menu's entry of the page on top.
  void tapMenu(const QString& title) {
    ScreenFrame* shown = frame();
    ASSERT_NE(shown, nullptr) << router->currentRoute();
    ASSERT_NE(shown->sideMenu(), nullptr);
    for (DrawerListTile* tile : shown->sideMenu()->tiles()) {
      if (tile->title() != title) continue;
      clickShown(tile);
      idle();
      return;
    }
    FAIL() << "no entry " << title.toStdString();
  }

  // Clicks GESTION DEPENSE on the Comptabilité page on top.
  void openExpensesFromComptabilite() {
    auto* open =
        router->currentScreen()->findChild<QAbstractButton*>(QStringLiteral("gestionDepense"));
    ASSERT_NE(open, nullptr);
    clickShown(open);
    idle();
  }
};

}  // namespace zelvora::test
