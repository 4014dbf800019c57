#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "core/platform.h"
#include "core/service_locator.h"
#include "infrastructure/session/session_values.h"
#include "platform/urls/recording_url_opener.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/navigator.h"
#include "presentation/core/toast_queue.h"

namespace zelvora::test {

// Lets posted events and deferred deletions run.
inline void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A click where the user makes it, at `at` in `w`: through its window, so it reaches whatever
// lies on top there (QTest's clicks on a widget go to that widget, whatever covers it).
inline void clickInWindow(QWidget* w, QPoint at) {
  QWidget* window = w->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window, at));
  settle();
}
inline void clickInWindow(QWidget* w) { clickInWindow(w, w->rect().center()); }

// A shown window that hosts the toasts and the loading overlay, with bars
// that show and hide at once, a session of plain values and links that are
// recorded instead of opened. Everything process-wide is put back afterwards.
class WidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    window->show();
    ToastQueue::instance().setSlideDuration(0);
    ToastQueue::instance().setHost(window.get());
    AppLoadingOverlay::instance()->setHost(window.get());
    session = std::make_shared<SessionValues>();
    ServiceLocator::instance().remove<SessionView>();
    ServiceLocator::instance().put<SessionView>(session);
    urls = std::make_shared<RecordingUrlOpener>();
    ServiceLocator::instance().remove<UrlOpener>();
    ServiceLocator::instance().put<UrlOpener>(urls);
  }

  void TearDown() override {
    ToastQueue::instance().clear();
    AppLoadingOverlay::instance()->dismiss();
    while (Navigator::instance().topOverlay()) Navigator::instance().backPage();
    Navigator::instance().setRouter(nullptr);
    ServiceLocator::instance().remove<SessionView>();
    ServiceLocator::instance().remove<UrlOpener>();
    Platform::setKind(std::nullopt);
    settle();
    AppLoadingOverlay::instance()->setHost(nullptr);
    ToastQueue::instance().setHost(nullptr);
    window.reset();
    settle();
  }

  // Adds `w` to the window and shows it at its size hint (or `size`).
  template <class W>
  W* place(W* w, QSize size = {}) {
    w->setParent(window.get());
    w->resize(size.isValid() ? size : w->sizeHint());
    w->show();
    return w;
  }

  std::unique_ptr<QWidget> window;
  std::shared_ptr<SessionValues> session;
  std::shared_ptr<RecordingUrlOpener> urls;
};

}  // namespace zelvora::test
