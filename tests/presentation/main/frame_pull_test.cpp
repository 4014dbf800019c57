// The pull-down of the screen frames on the application's own pages: every
// framed page has it, whether its content is a list, a form, a calendar or
// nothing scrollable at all, without any hook of its own.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app/feature_pages.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_taches/calendar/calendar_canvas.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"
#include "presentation/gestion_taches/gestion_taches_screen.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/permanent_controllers.h"
#include "presentation/main/screen_frame.h"

namespace zelvora {
namespace {

// The page's main scrollable area: the largest one shown; null when none.
QAbstractScrollArea* mainArea(QWidget* body) {
  QAbstractScrollArea* best = nullptr;
  int bestSize = 0;
  for (QAbstractScrollArea* area : body->findChildren<QAbstractScrollArea*>()) {
    if (!area->isVisible()) continue;
    const int size = area->width() * area->height();
    if (size > bestSize) {
      best = area;
      bestSize = size;
    }
  }
  return best;
}

void wheelUp(QWidget* at) {
  const QPointF middle(at->width() / 2.0, at->height() / 2.0);
  QWheelEvent event(middle, at->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(at, &event);
}

class FramePullTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    registerFeaturePages(registry);
    registerPermanentControllers();
  }
};

TEST_F(FramePullTest, EveryFramedPagePullsThroughItsFrame) {
  struct Case {
    const char* route;
    bool calendar = false;  // the planning switched to its calendar
  };
  const Case cases[] = {
      {"/presence"},          {"/reglages"},        {"/add-structure"}, {"/clients/create"},
      {"/plannings/create"},  {"/plannings/details"}, {"/plannings", true}, {"/clients"},
      {"/profile"},
  };
  for (const bool phone : {false, true}) {
    ScopedPlatformKind kind(phone ? PlatformKind::phone : PlatformKind::desktop);
    for (const Case& c : cases) {
      const std::string where = std::string(c.route) + (phone ? " (phone)" : " (desktop)");
      router->offAll(c.route);
      idle();
      auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
      ASSERT_NE(frame, nullptr) << where;
      ASSERT_TRUE(frame->gateOpen()) << where;
      auto* gate = frame->findChild<QStackedWidget*>(QStringLiteral("gate"));
      PullRefresh* host = PullRefresh::of(gate);
      ASSERT_NE(host, nullptr) << where;
      host->setShownFor(std::chrono::milliseconds(1));
      if (c.calendar) {
        auto* screen = frame->body()->findChild<GestionTacheScreen*>();
        if (!screen) screen = qobject_cast<GestionTacheScreen*>(frame->body());
        ASSERT_NE(screen, nullptr) << where;
        QTest::mouseClick(screen->viewSwitch(), Qt::LeftButton);
        test::settle();
        ASSERT_EQ(screen->currentBody(), screen->calendar()) << where;
      }
      QAbstractScrollArea* area = mainArea(frame->body());
      if (c.calendar) {
        area = frame->body()->findChild<calendar::CalendarCanvas*>();
        ASSERT_NE(area, nullptr) << where;
      }
      // Pulled at the top of the page's content: its main area, else (an empty list,
      // the empty details page) the page itself, where what nothing took arrives.
      QWidget* target = gate;
      if (area) {
        for (QWidget* w = area; w && w != gate; w = w->parentWidget()) {
          if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) {
            a->verticalScrollBar()->setValue(a->verticalScrollBar()->minimum());
          }
        }
        target = area->viewport();
      }
      ASSERT_EQ(PullRefresh::of(target), host) << where << ": the frame's own host takes it";
      QSignalSpy pulled(host, &PullRefresh::pulled);
      wheelUp(target);
      EXPECT_EQ(pulled.count(), 1) << where;
      EXPECT_TRUE(host->indicator()->isVisible()) << where;
      idle();
    }
  }
}

}  // namespace
}  // namespace zelvora
