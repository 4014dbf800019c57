// Draws every shared component and error page into PNG files under the build
// tree (screenshots/), to be looked at, and checks what each picture shows:
// its labels, buttons and fields whole and in view, and what it is about there.
#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "core/clock.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/contact_number.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/delete_button.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/not_found404_error.h"
#include "presentation/core/popover_menu_widget.h"
#include "presentation/core/profile_card.h"
#include "presentation/core/responsive.h"
#include "presentation/core/reusable_primary_button.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/something_went_wrong.h"
#include "presentation/core/stat_card.h"
#include "presentation/core/x_auto_complete_text_form_field.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_date_and_time_picker.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_drop_down_simple1.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/x_text_search.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/screen_frame.h"
#include "presentation/main/side_menu.h"
#include "support/geometry_checks.h"
#include "support/widget_test.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// A build that defines the macro chooses the folder. Without it the pictures go to a folder taken
// relative to the directory the tests run in.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

const QColor kDark(0x13, 0x13, 0x13);

// Stands in for the account source of SelectUserAccount. The test fills the list by hand, so
// getAllUser() is a coroutine that ends without loading anything. The list lives inside this
// object, which therefore has to outlive the widget that is given its address.
class Users final : public UserListSource {
 public:
  ObservableList<UserAccount>& users() override { return list; }
  QCoro::Task<> getAllUser() override { co_return; }
  ObservableList<UserAccount> list;
};

class ScreenshotsTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    // Installed before the base set-up, so the fonts are there before the fixture or a test lays
    // out text. The window is touched after WidgetTest::SetUp(), since it belongs to that base.
    AppFonts::install();  // the faces the application draws with
    WidgetTest::SetUp();
    window->resize(1000, 700);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    // The Window role is the colour that auto fill paints behind the children, so the pictures get
    // the application's background in place of the palette's default.
    palette.setColor(QPalette::Window, AppColors::bgColor.toQColor());
    window->setPalette(palette);
    // mkpath also succeeds when the folder is already there. A fatal failure in SetUp keeps the
    // test body from running, so no picture is attempted without a folder.
    ASSERT_TRUE(QDir().mkpath(dir));
  }

  // A panel of the window holding `widgets` in a column.
  QWidget* column(std::initializer_list<QWidget*> widgets, QSize size) {
    // The panel is a direct child of the window and the layout makes the widgets children of the
    // panel. Deleting the panel in clean() thus deletes them too, and callers free nothing
    // themselves.
    auto* panel = new QWidget(window.get());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    for (QWidget* w : widgets) layout->addWidget(w);
    // The stretch takes the height left over, so the widgets stay together at the top and are not
    // spread or pulled taller to fill the panel.
    layout->addStretch();
    panel->resize(size);
    // A child created under a window that is already shown stays hidden until it is shown itself.
    panel->show();
    return panel;
  }

  // Takes one picture of a widget or of the window. Events are settled first and repaint() draws
  // at once, so the picture and the check for cut controls see the same finished layout. The
  // checks are not fatal: one bad picture doesn't stop the ones after it. It leaves the widget in
  // place, and the caller runs clean().
  void shoot(QWidget* what, const QString& name) {
    test::settle();
    what->repaint();
    const QString path = dir + "/" + name + ".png";
    EXPECT_TRUE(what->grab().save(path)) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
    // The cut controls are joined into one text, so a failure prints which ones they are and not
    // just that there were some.
    EXPECT_EQ(test::joined(test::cutControls(what)), "") << name.toStdString();
  }

  // The shown label or button under `root` whose text is `text`, letter case
  // aside (buttons show theirs in capitals); nullptr when none.
  static QWidget* shownText(const QWidget* root, const QString& text) {
    // Compares the whole text, so "Enregistre" matches a button that reads "ENREGISTRE" but not
    // one that reads "Enregistre tout".
    const auto same = [&](const QString& shown) {
      return shown.compare(text, Qt::CaseInsensitive) == 0;
    };
    // Looks through descendants at any depth, but not at the root itself. Only the text of labels
    // and buttons is compared, so text that a widget paints on its own is not found here.
    for (QWidget* w : root->findChildren<QWidget*>()) {
      // isVisibleTo() asks whether the widget would show if the root did. A widget under a hidden
      // parent is passed over, while the root's own visibility doesn't matter.
      if (!w->isVisibleTo(root)) continue;
      if (const auto* l = qobject_cast<QLabel*>(w); l && same(l->text())) return w;
      if (const auto* b = qobject_cast<QAbstractButton*>(w); b && same(b->text())) return w;
    }
    return nullptr;
  }

  // Empties the window between two pictures. Toasts and overlays are closed through their own
  // owners first, then whatever is still a direct child is deleted. Pointers to widgets placed in
  // the window are dangling after this call.
  void clean() {
    ToastQueue::instance().clear();
    while (Navigator::instance().topOverlay()) Navigator::instance().backPage();
    // The children are noted before the first delete, as deleting changes the window's own list.
    // Should one child take another with it, the QPointer of the second turns null and deleting
    // null does nothing.
    std::vector<QPointer<QWidget>> children;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      children.emplace_back(child);
    }
    for (const QPointer<QWidget>& child : children) delete child.data();
    test::settle();
  }

  // The window with only `what` drawn, at `size`; `check` looks at it before it goes.
  void page(QWidget* what, QSize size, const QString& name,
            const std::function<void()>& check = [] {}) {
    window->resize(size);
    // setParent() hides the widget, hence the show() below. It also hands the widget to the
    // window, so clean() deletes it.
    what->setParent(window.get());
    what->setGeometry(QRect(QPoint(0, 0), size));
    what->show();
    shoot(window.get(), name);
    // Has to run before clean(), which deletes the page. The caller must not use the page after
    // this function returns.
    check();
    clean();
  }

  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
};

// Each group is built, shot and cleaned before the next, so that a picture holds its own widgets
// and the text lookups can't match something left from an earlier group.
TEST_F(ScreenshotsTest, InputComponents) {
  shoot(column({XButton::primary(nullptr, "Enregistre"), XButton::secondary(nullptr, "Retour"),
                XButton::deleteButton(nullptr, "Supprimer"),
                XButton::deleteButton(nullptr, "Supprimer", {.enabled = false}),
                XButton::primaryFull(nullptr, "Payer",
                                     {.background = QColor(0x00, 0x96, 0x88),
                                      .textColor = QColor(0xFD, 0xFD, 0xFE)})},
               QSize(300, 320)),
        "XButton");
  // The lookup stops at its first match, so the two "Supprimer" buttons answer with one result.
  for (const char* text : {"Enregistre", "Retour", "Supprimer", "Payer"}) {
    EXPECT_NE(shownText(window.get(), text), nullptr) << text;
  }
  clean();

  // Passed by address to the "Prix" field, so it is declared before the field is built and is
  // still alive when clean() deletes that field.
  TextEditingController price(QStringLiteral("1500"));
  shoot(column({XTextFieldText::borderGris(AppColors::primaryMain.toQColor(),
                                           QColor(0xFD, 0xFD, 0xFE, 179), "Nom du client", nullptr,
                                           kDark),
                XTextFieldText::borderGris(AppColors::primaryMain.toQColor(),
                                           QColor(0xFD, 0xFD, 0xFE, 179), "Prix", nullptr, kDark,
                                           {.controllerField = &price,
                                            .keyboardType = KeyboardType::number,
                                            .suffixIcon = new QLabel("XFA")}),
                XTextFieldText::full(nullptr, "Mot de passe", nullptr, kDark,
                                     {.initialValue = "secret", .obscureText = true}),
                XTextFieldText::borderGris(kDark, std::nullopt, "Description", nullptr, kDark,
                                           {.maxLines = 3})},
               QSize(360, 420)),
        "XTextFieldText");
  clean();

  std::vector<DropDownItem<int>> items{DropDownItem<int>::text(1, "Aujourdhui"),
                                       DropDownItem<int>::text(2, "Cette semaine jusqu'ici")};
  // The 2 is the value of the second item, the one with the longer label.
  auto* simple = new XDropDownSimple<int>(items, 2, nullptr);
  shoot(column({simple}, QSize(320, 120)), "XDropDownSimple");
  simple->showPopup();
  // window() climbs from the list to the window that holds it, so the picture takes in the frame
  // around the list as well as its rows.
  shoot(simple->popupList()->window(), "XDropDownSimple-open");
  EXPECT_EQ(simple->popupList()->model()->rowCount(), 2);
  EXPECT_TRUE(simple->popupList()->isVisible());
  // The popup is put away before clean() deletes the drop-down it belongs to.
  simple->hidePopup();
  clean();
  shoot(column({new XDropDownSimple1<int>(items, 1, nullptr)}, QSize(320, 100)),
        "XDropDownSimple1");
  clean();

  // Holds the clock at 09:05 on 7 March 2024, the moment also given to two of the pickers, so the
  // pictures don't change with the day of the run. It stays in force to the end of this test.
  ScopedClock clock(DateTime::local(2024, 3, 7, 9, 5));
  auto* timeOnly =
      new XDateAndTimePicker(nullptr, DateTime::local(2024, 3, 7, 9, 5), true, "Heure de debut");
  shoot(column({timeOnly,
                new XDateAndTimePicker(nullptr, DateTime::local(2024, 3, 7, 9, 5), false,
                                       "Date de la tache"),
                new XDateAndTimePicker(nullptr, std::nullopt, false, "Echeance")},
               QSize(260, 260)),
        "XDateAndTimePicker");
  QTest::mouseClick(timeOnly, Qt::LeftButton);
  // Fatal, because the next lines use the dialog without another check.
  ASSERT_NE(timeOnly->openDialog(), nullptr);
  shoot(timeOnly->openDialog(), "XDateAndTimePicker-time-dialog");
  // Closes the dialog without accepting a value, before the picker that opened it is deleted.
  timeOnly->openDialog()->reject();
  clean();

  std::vector<QString> pages{"Gestion des client", "Gestion des fournisseurs", "Caisse"};
  // The first callback reads `pages` by reference, so the vector has to stay alive until clean()
  // deletes the field.
  auto* typeAhead = new XAutoCompleteTextFormField<QString>(
      [&] { return pages; }, [](const QString& s) { return new QLabel(s); }, nullptr, nullptr,
      {.label = "Rechercher une page"});
  column({typeAhead}, QSize(360, 300));
  typeAhead->openSuggestions();
  // Nothing has been typed, so nothing narrows the suggestions and the three names are expected in
  // the window.
  shoot(window.get(), "XAutoCompleteTextFormField");
  for (const QString& name : pages) EXPECT_NE(shownText(window.get(), name), nullptr) << name.toStdString();
  clean();

  shoot(column({new XTextSearch(nullptr, nullptr, "RECHERCHER un CLIENT")}, QSize(400, 110)),
        "XTextSearch");
  clean();
  shoot(column({new ReusablePrimaryButton("Home", nullptr)}, QSize(560, 90)),
        "ReusablePrimaryButton");
  clean();
}

TEST_F(ScreenshotsTest, Toasts) {
  // The toast shows whole inside the window, with its text.
  const auto toastShows = [&](const QString& text) {
    ToastBar* bar = ToastQueue::instance().current();
    // A fatal check inside a lambda leaves just the lambda. The test goes on to its clean() and to
    // the next toast.
    ASSERT_NE(bar, nullptr) << text.toStdString();
    // The bar's top left corner is turned into window coordinates first, because its own position
    // is relative to its parent. The whole rectangle must then lie within the window.
    EXPECT_TRUE(window->rect().contains(QRect(bar->mapTo(window.get(), QPoint(0, 0)), bar->size())));
    EXPECT_NE(shownText(bar, text), nullptr) << text.toStdString();
  };
  CustomToast::errorToast();
  shoot(window.get(), "CustomToast-error");
  toastShows(QStringLiteral("Un probleme est survenu"));
  clean();
  CustomToast::successToast();
  shoot(window.get(), "CustomToast-success");
  EXPECT_NE(ToastQueue::instance().current(), nullptr);
  clean();
  CustomToast::warningToast(
      "Recharger", [] {}, "Votre abonnement expire dans 3 jours");
  shoot(window.get(), "CustomToast-warning");
  toastShows(QStringLiteral("Votre abonnement expire dans 3 jours"));
  toastShows(QStringLiteral("Recharger"));
  clean();
  CustomToast::toastKeybord([](int) { return true; });
  shoot(window.get(), "CustomToast-keypad");
  clean();
  AppLoadingOverlay::instance()->show("Traitement en cours...");
  shoot(window.get(), "LoadingOverlay");
  EXPECT_NE(shownText(window.get(), "Traitement en cours..."), nullptr);
  AppLoadingOverlay::instance()->showError("Echec de l'envoi");
  shoot(window.get(), "LoadingOverlay-error");
  EXPECT_NE(shownText(window.get(), "Echec de l'envoi"), nullptr);
  // The overlay is one shared instance, so it is put away here and does not stay up for a test
  // that runs later in the same process.
  AppLoadingOverlay::instance()->dismiss();
}

TEST_F(ScreenshotsTest, DisplayComponents) {
  // ProfileCard takes no arguments, so the shop name and the account are put in the session before
  // the card is built.
  session->structName = "Chez Awa";
  UserAccount awa;
  awa.id = 1;
  awa.firstName = "Awa";
  awa.lastName = "Kone";
  awa.role = UserRole::MANAGER;
  awa.color = "#ff3366cc";
  session->account = awa;

  PageController controller;
  shoot(column({new NoDataWidget(&controller)}, QSize(600, 260)), "NoDataWidget");
  clean();

  auto* deleteButton = new DeleteButton(nullptr);
  column({deleteButton}, QSize(300, 200));
  // The column only gives the button a place in the window; the picture is of the button alone.
  // Once the confirmation is open the whole window is shot, as the overlay is not part of the
  // button.
  shoot(deleteButton, "DeleteButton");
  deleteButton->openConfirmation();
  EXPECT_NE(Navigator::instance().topOverlay(), nullptr);
  shoot(window.get(), "DeleteButton-open");
  clean();

  auto* contact = new ContactNumber("+228 90 00 00 00", nullptr);
  column({contact}, QSize(300, 320));
  shoot(contact, "ContactNumber");
  contact->openMenu();
  EXPECT_NE(Navigator::instance().topOverlay(), nullptr);
  shoot(window.get(), "ContactNumber-open");
  clean();

  auto* card =
      new StatCard("assets/icons/success-circle.svg", "Recette total",
                   "Somme des recettes de la periode", 1250000, QColor(0x2C, 0x85, 0x1E), 26);
  auto* holder = column({card}, QSize(300, 220));
  // Puts the panel at x 300 to 600 and y 350 to 570 of the 1000 by 700 window. That leaves 350
  // pixels above it and 130 below for the description that opens next.
  holder->move(300, 350);
  shoot(card, "StatCard");
  card->openDescription();
  shoot(window.get(), "StatCard-open");
  clean();

  auto* profile = new ProfileCard();
  column({profile}, QSize(300, 120));
  shoot(profile, "ProfileCard");
  clean();

  auto* menu = new PopoverMenuWidget([] {
    return std::vector<QWidget*>{XButton::primary(nullptr, "Format A4"),
                                 XButton::primary(nullptr, "Ticket")};
  });
  column({menu}, QSize(300, 200));
  menu->openMenu();
  shoot(window.get(), "PopoverMenuWidget");
  EXPECT_NE(shownText(window.get(), "Format A4"), nullptr);
  EXPECT_NE(shownText(window.get(), "Ticket"), nullptr);
  clean();

  Users users;
  UserAccount binta;
  binta.id = 2;
  binta.firstName = "Binta";
  binta.lastName = "Sy";
  binta.role = UserRole::EMPLOYER;
  binta.color = "#ffff9b00";
  users.list.assignAll({awa, binta});
  // The 2 is Binta's id. `users` is a local of the test and outlives the widget, which clean()
  // deletes below.
  auto* select = new SelectUserAccount(nullptr, 2, &users);
  column({select}, QSize(360, 120));
  shoot(select, "SelectUserAccount");
  clean();

  auto* responsive =
      new Responsive(new QLabel("phone"), new QLabel("tablet"), new QLabel("desktop"));
  shoot(column({responsive}, QSize(200, 80)), "Responsive");
  // The desktop child is the expected one although the panel is 200 wide; the window around it is
  // 1000 wide.
  EXPECT_NE(shownText(window.get(), "desktop"), nullptr);
  clean();
}

// The two pages are cast to ErrorPage* so that the braced list has one element type to loop over.
TEST_F(ScreenshotsTest, ErrorPages) {
  // Each error page shows its one button, whole; the refusal shows its title.
  for (ErrorPage* error : {static_cast<ErrorPage*>(new NotFound404Error()),
                           static_cast<ErrorPage*>(new SomethingWentWrong())}) {
    // Keeps what follows the last "::", so a class zelvora::NotFound404Error is saved as
    // NotFound404Error.png, with no colons in the file name.
    const QString name = QString::fromLatin1(error->metaObject()->className()).section("::", -1);
    // Read before page() takes the widget over. The QPointer turns null if the button is deleted
    // while the page is laid out, which the first check then reports without touching freed
    // memory.
    const QPointer<ReusablePrimaryButton> button(error->button());
    page(error, QSize(1000, 700), name, [&] {
      ASSERT_FALSE(button.isNull());
      EXPECT_TRUE(button->isVisible()) << name.toStdString();
      EXPECT_FALSE(button->text().isEmpty()) << name.toStdString();
    });
  }
  page(new BrokenLink(), QSize(1000, 700), "BrokenLink", [&] {
    EXPECT_NE(shownText(window.get(), BrokenLink::kTitle), nullptr);
  });
}

// The screen frames around a page without its screen, as a desktop and as a phone.
class FrameScreenshotsTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    AppFonts::install();
    MenuFixture::SetUp();
  }

  // Takes the whole window each time. The folder is made here because this fixture's SetUp does
  // not make it. A failed ASSERT returns from this helper only, so the walk through the routes
  // goes on.
  void shoot(const QString& name) {
    test::settle();
    window->repaint();
    const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + "/" + name + ".png";
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
  }
};

// One window is taken through its states in order, desktop first and phone second, and what a step
// changes stays for the next one unless it is set back.
TEST_F(FrameScreenshotsTest, Frames) {
  window->resize(1280, 760);
  // The pages area is given its size by hand after each resize of the window, here and in the
  // phone part.
  pages->setGeometry(window->rect());
  // A fixed version and count, so the pictures do not depend on the build or on stored
  // notifications.
  menu->version = std::string("0.1.0");
  menu->notificationCount = 3;
  router->offAll("/clients");
  shoot("MenuScreen-desktop");
  menu->minMenu = true;
  shoot("MenuScreen-desktop-collapsed");
  // Set back, so that the pictures after this one show the menu at its full width again.
  menu->minMenu = false;
  router->push("/clients/create");
  shoot("MenuScreenSimple-desktop");
  test::runTask(menu->openNotification(window->size(), window.get()));
  shoot("Notifications-desktop");
  // Takes the notifications away before the phone pictures start.
  Navigator::instance().back();

  // In force until the end of the test, and set before offAll() below so that the next frames are
  // built as on a phone.
  ScopedPlatformKind phone(PlatformKind::phone);
  window->resize(420, 820);
  pages->setGeometry(window->rect());
  router->offAll("/devis");
  shoot("MenuScreen-phone");
  auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
  // The cast gives null when the current screen is not a ScreenFrame, and the drawer calls below
  // need one.
  ASSERT_NE(frame, nullptr);
  frame->openDrawer();
  shoot("MenuScreen-phone-drawer");
  frame->closeDrawer();
  router->push("/clients/create");
  shoot("MenuScreenSimple-phone");
}

}  // namespace
}  // namespace zelvora
