// The pull at the top of a list: wheel, touchpad and touch drag, the
// indicator, and what is no pull.
#include <gtest/gtest.h>

#include <QListView>
#include <QScrollBar>
#include <QPointingDevice>
#include <QStringListModel>
#include <QTest>
#include <QWheelEvent>

#include "presentation/core/components/pull_refresh.h"
#include "support/run_task.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

class PullRefreshTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    host = place(new QWidget(), QSize(400, 300));
    pull = new PullRefresh(host, [this] { ++refreshes; });
    pull->setShownFor(std::chrono::milliseconds(60));
    list = new QListView(host);
    list->setGeometry(0, 0, 400, 300);
    QStringList rows;
    for (int i = 0; i < 200; ++i) rows << QStringLiteral("Ligne %1").arg(i);
    list->setModel(new QStringListModel(rows, list));
    list->show();
    PullRefresh::watch(list);
    PullRefresh::watch(list);  // twice watches once
    test::settle();
  }

  // A wheel turn of `up` (negative: down) over the list.
  bool wheel(int up, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    QWidget* viewport = list->viewport();
    QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, up), Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(viewport, &event);
    return event.isAccepted();
  }

  void waitClosed() {
    for (int i = 0; i < 100 && pull->isShowing(); ++i) {
      test::spinEventLoop(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(pull->isShowing());
  }

  QWidget* host = nullptr;
  PullRefresh* pull = nullptr;
  QListView* list = nullptr;
  int refreshes = 0;
};

TEST_F(PullRefreshTest, AWheelTurnUpAtTheTopRefreshesOnceWhileTheIndicatorShows) {
  wheel(120);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(pull->indicator()->isVisible());
  wheel(120);
  wheel(240);
  EXPECT_EQ(refreshes, 1) << "pulls while the indicator shows do nothing";
  waitClosed();
  EXPECT_FALSE(pull->indicator()->isVisible());
  wheel(120);
  EXPECT_EQ(refreshes, 2);
}

TEST_F(PullRefreshTest, TouchpadStrokesAddUpToOnePull) {
  wheel(40, Qt::ScrollBegin);
  wheel(40, Qt::ScrollUpdate);
  EXPECT_EQ(refreshes, 0);
  wheel(40, Qt::ScrollUpdate);
  EXPECT_EQ(refreshes, 1);
}

TEST_F(PullRefreshTest, WhatIsNoPull) {
  wheel(-120);  // down at the top
  wheel(400, Qt::ScrollMomentum);  // a fling arriving at the top
  EXPECT_EQ(refreshes, 0);
  list->verticalScrollBar()->setValue(20);
  wheel(120);  // up, but not at the top: the list scrolls
  EXPECT_EQ(refreshes, 0);
  EXPECT_LT(list->verticalScrollBar()->value(), 20);
  // A list with no host above it pulls nothing.
  QListView alone;
  PullRefresh::watch(&alone);
  QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(alone.viewport(), &event);
  EXPECT_EQ(refreshes, 0);
}

TEST_F(PullRefreshTest, ATouchDragDownFromTheTopRefreshes) {
  // A touch screen's press and moves, as the system makes them from a finger.
  const QPointingDevice screen(QStringLiteral("test touch screen"), 4242,
                                QInputDevice::DeviceType::TouchScreen,
                                QPointingDevice::PointerType::Finger,
                                QInputDevice::Capability::Position, 1, 0);
  QWidget* viewport = list->viewport();
  const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier,
                      &screen);
    QCoreApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, QPointF(50, 20), Qt::LeftButton);
  send(QEvent::MouseMove, QPointF(50, 60), Qt::LeftButton);
  EXPECT_EQ(refreshes, 0);
  send(QEvent::MouseMove, QPointF(50, 120), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPointF(50, 120), Qt::NoButton);
  EXPECT_EQ(refreshes, 1);
  waitClosed();
  // A mouse drag is a selection, not a pull.
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 20));
  QTest::mouseMove(viewport, QPoint(50, 150));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(50, 150));
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace zelvora
