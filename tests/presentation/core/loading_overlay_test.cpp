/*
 * Checks the overlay that covers the window during work: what input it holds back, how one showing
 * replaces another, and what ends each kind. The tests share the one overlay from instance() and
 * read its view for mode, text and geometry. The last test reaches it through the HTTP
 * interceptor.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/config/main_http_interceptor.h"
#include "core/translation_store.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/toast_error_toaster.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

class LoadingOverlayTest : public test::WidgetTest {
 protected:
  std::shared_ptr<AppLoadingOverlay> overlay = AppLoadingOverlay::instance();
};

TEST_F(LoadingOverlayTest, BlocksClicksKeysAndWheelOfThePageWhileItShows) {
  int clicks = 0;
  auto* button = place(new QPushButton("Payer"));
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  auto* edit = place(new QLineEdit());
  edit->move(0, 100);
  // The edit has the focus before the overlay shows, and the keys below are sent straight to it.
  // Covering the page is therefore not enough: input aimed at a widget beneath must be stopped
  // too.
  edit->setFocus();

  overlay->show("Traitement en cours...");
  ASSERT_TRUE(overlay->isShowing());
  LoadingOverlayView* view = overlay->view();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->geometry(), window->rect());
  EXPECT_EQ(view->text(), "Traitement en cours...");
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit->text(), "");
  // A tap on the mask does not close it.
  QTest::mouseClick(view, Qt::LeftButton);
  EXPECT_TRUE(overlay->isShowing());

  overlay->dismiss();
  // dismiss() hides the view but does not delete it at once, so the pointer can still be read
  // here.
  EXPECT_FALSE(view->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(edit->text(), "abc");
}

TEST_F(LoadingOverlayTest, EachShowingReplacesTheLastAndDismissHidesAnyOfThem) {
  overlay->show("");
  EXPECT_EQ(overlay->view()->mode(), LoadingOverlayView::Mode::progress);
  // No dismiss() in between: the new showing takes over from the last.
  overlay->showToast("Effectuer");
  EXPECT_EQ(overlay->view()->mode(), LoadingOverlayView::Mode::message);
  EXPECT_EQ(overlay->view()->text(), "Effectuer");
  overlay->show("Traitement en cours...");
  EXPECT_EQ(overlay->view()->mode(), LoadingOverlayView::Mode::progress);
  overlay->dismiss();
  EXPECT_FALSE(overlay->isShowing());

  // An error message goes at a tap; a message by itself after its 2 s.
  overlay->showError("Echec");
  QTest::mouseClick(overlay->view(), Qt::LeftButton);
  EXPECT_FALSE(overlay->isShowing());
  overlay->showToast("Effectuer");
  // The wait ends as soon as the message is gone. The 5 s are only an upper limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->isShowing(); }, 5000));
}

TEST_F(LoadingOverlayTest, MainClientInterceptorShowsItsTranslatedText) {
  MainHttpInterceptor interceptor(overlay, std::make_shared<ToastErrorToaster>(),
                                  [](const std::string& text) { return tr(text); });
  // The request alone brings up the overlay, its text passed through the tr function given above.
  interceptor.onRequest(HttpRequest{});
  ASSERT_TRUE(overlay->isShowing());
  // The table's English text under the locale en_US.
  EXPECT_EQ(overlay->view()->text(), "Treatment in progress...");
}

}  // namespace
}  // namespace zelvora
