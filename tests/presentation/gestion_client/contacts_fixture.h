#pragma once

// The ground of the contact pages' tests: the menu fixture (a signed-in
// manager, a real database, the loopback backend) with the application's
// pages, account creation and photo uploads through the fixture's client,
// and an image picker that answers as told.

#include <QDir>
#include <QLineEdit>
#include <QImage>
#include <QListView>
#include <QTest>
#include <functional>

#include "domain/providers/user_account_repository_impl.h"
#include "presentation/core/components/image_picker.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/short_toast.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/toast_queue.h"
#include "core/list/record_rows.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/x_text_search.h"
#include "app/feature_pages.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/screen_frame.h"
#include "support/geometry_checks.h"

#ifndef ZELVORA_SCREENSHOT_DIR
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora::test {

class ContactsFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    ServiceLocator& locator = ServiceLocator::instance();
    locator.remove<UserAccountRepository>();
    locator.put<UserAccountRepository>(
        std::make_shared<UserAccountRepositoryImpl>(client, prefs, client));
    locator.put(std::make_shared<UploadClient>(UploadClient{client}));
    locator.put<ImagePicker>(picker);
    registerFeaturePages(registry);
  }

  void TearDown() override {
    // Lets the pages' loads, pushes and presence reads end before the database goes.
    waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); });
    idle();
    MenuFixture::TearDown();
  }

  // Turns the event loop until `done` holds or the ceiling has passed.
  bool waitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kEventCeiling;
    while (!done() && std::chrono::steady_clock::now() < limit) {
      spinEventLoop(std::chrono::milliseconds(10));
    }
    return done();
  }

  // Opens `route` alone and lets its first load end.
  void openPage(const std::string& route) {
    router->offAll(route);
    waitFor([] { return !AppLoadingOverlay::instance()->isShowing(); });
    idle();
  }

  // The screen of class S inside the current page's frame.
  template <class S>
  S* screen() const {
    QWidget* current = router->currentScreen();
    if (auto* frame = dynamic_cast<ScreenFrame*>(current)) return qobject_cast<S*>(frame->body());
    return qobject_cast<S*>(current);
  }

  // Types `text` into a field as a user would (its earlier text replaced).
  static void type(XTextFieldText* field, const QString& text) {
    field->lineEdit()->selectAll();
    field->lineEdit()->del();
    QTest::keyClicks(field->lineEdit(), text);
  }

  // A click; a toast of an earlier step no longer shows, so the next one tells of this.
  static void click(QAbstractButton* button) {
    ToastQueue::instance().clear();
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The button of that name in the pop-over that shows.
  static XButton* popoverButton(const char* name) {
    QWidget* top = Navigator::instance().topOverlay();
    return top ? top->findChild<XButton*>(QString::fromLatin1(name)) : nullptr;
  }

  // Waits for the end of a save: the overlay gone and the toast told.
  bool saved() {
    return waitFor([] {
      return !AppLoadingOverlay::instance()->isShowing() && ToastQueue::instance().isBusy();
    });
  }

  // The colour of the toast that shows ("none" when none shows) and its texts.
  static std::string toast() {
    ToastBar* bar = ToastQueue::instance().current();
    if (!bar) return "none";
    std::string kind = bar->background() == CustomToast::kSuccessColor ? "success"
                       : bar->background() == CustomToast::kErrorColor ? "error"
                                                                         : "other";
    for (QLabel* label : bar->findChildren<QLabel*>()) kind += "|" + label->text().toStdString();
    return kind;
  }

  // A small PNG file to pick.
  std::filesystem::path picture(const char* name) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(0x1E, 0x88, 0xE5));
    const std::filesystem::path path = dir.path() / name;
    image.save(QString::fromStdString(path.string()));
    return path;
  }

  // Draws the current page at `size` into the screenshot folder, and checks
  // what it shows: every label, button and field whole and in view (what a
  // scroll area holds may go on below it).
  void shoot(const QString& name, QSize size) {
    window->resize(size);
    pages->setGeometry(QRect(QPoint(0, 0), size));
    settle();
    const QString folder = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window->grab().save(folder + "/" + name + ".png")) << name.toStdString();
    EXPECT_EQ(joined(cutControlsScrolling(window.get())), "") << name.toStdString();
  }

  // The list shows `rows` cards: the first wholly in view, none wider than the list.
  static void expectCardsInView(const QListView* list, int rows) {
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), rows);
    const QRect view = list->viewport()->rect();
    if (rows > 0) {
      EXPECT_TRUE(view.contains(list->visualRect(list->model()->index(0, 0))));
    }
    for (int r = 0; r < rows; ++r) {
      const QRect card = list->visualRect(list->model()->index(r, 0));
      if (!card.intersects(view)) continue;
      EXPECT_TRUE(card.left() >= view.left() && card.right() <= view.right()) << "card " << r;
    }
  }

  std::shared_ptr<ScriptedImagePicker> picker = std::make_shared<ScriptedImagePicker>();
};

}  // namespace zelvora::test
