// The pull at the top of what a host holds: wheel, touchpad and touch drag,
// the indicator, nested scrollable areas, and what is no pull. Nothing is
// hooked on the lists: the host covers them.
#include <gtest/gtest.h>

#include <QListView>
#include <QScrollArea>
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
    test::settle();
  }

  // A wheel turn of `up` (negative: down) over `target` (the list's viewport).
  bool wheel(int up, Qt::ScrollPhase phase = Qt::NoScrollPhase, QWidget* target = nullptr) {
    QWidget* at = target ? target : list->viewport();
    QWheelEvent event(QPointF(50, 50), at->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, up),
                      Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(at, &event);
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
  // A list with no host above it pulls nothing, nor does a pop-up's list (a
  // drop-down's) whose owner lies in a host.
  QListView alone;
  wheel(120, Qt::NoScrollPhase, alone.viewport());
  auto* popup = new QListView(list);
  popup->setWindowFlags(Qt::Popup);
  wheel(120, Qt::NoScrollPhase, popup->viewport());
  EXPECT_EQ(refreshes, 0);
}

// A list added after the host, inside a scrolled page: the list at its top
// pulls only once the page around it shows its top too; a wheel that reaches
// the host itself (nothing inside took it) pulls; an area scrolling a part of
// its own says where its top is.
TEST_F(PullRefreshTest, NestedAreasTheHostItselfAndAnAreasOwnTop) {
  delete list;
  list = nullptr;
  auto* page = new QScrollArea(host);
  page->setGeometry(0, 0, 400, 300);
  auto* content = new QWidget;
  content->setFixedSize(380, 1200);
  auto* inner = new QListView(content);
  inner->setGeometry(0, 0, 380, 200);
  inner->setModel(new QStringListModel(QStringList{"Un", "Deux"}, inner));
  page->setWidget(content);
  page->show();
  test::settle();
  page->verticalScrollBar()->setValue(100);
  wheel(120, Qt::NoScrollPhase, inner->viewport());
  EXPECT_EQ(refreshes, 0) << "the page above is scrolled down";
  page->verticalScrollBar()->setValue(0);
  wheel(120, Qt::NoScrollPhase, inner->viewport());
  EXPECT_EQ(refreshes, 1);
  waitClosed();

  EXPECT_TRUE(wheel(120, Qt::NoScrollPhase, host));
  EXPECT_EQ(refreshes, 2);
  waitClosed();
  wheel(120, Qt::NoScrollPhase, content);  // a plain widget inside: its area's viewport decides
  EXPECT_EQ(refreshes, 2);

  bool ownTop = false;
  PullRefresh::setTopTest(page, [&](const QPoint&) { return ownTop; });
  wheel(120, Qt::NoScrollPhase, page->viewport());
  EXPECT_EQ(refreshes, 2);
  ownTop = true;
  wheel(120, Qt::NoScrollPhase, page->viewport());
  EXPECT_EQ(refreshes, 3);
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
