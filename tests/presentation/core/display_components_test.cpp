/*
 * Covers the smaller display widgets: buttons with a confirming popover, contact chips, cards, the
 * account selector, the responsive switch, the empty-list notice, error pages and two modal
 * dialogs. Widgets are placed in the fixture's window and driven by real mouse and key events, and
 * the effects are read from recorders such as the fake URL opener, the counting controller or the
 * toast queue. Popovers and dialogs finish closing through the event loop, so tests call settle()
 * before they check that one is gone. The dialog tests at the end ask through a coroutine and
 * watch an optional that stays empty until the answer arrives.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "presentation/core/broken_link.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/contact_number.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/delete_button.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/not_found404_error.h"
#include "presentation/core/page_registry.h"
#include "presentation/core/popover_menu_widget.h"
#include "presentation/core/profile_card.h"
#include "presentation/core/responsive.h"
#include "presentation/core/router.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/something_went_wrong.h"
#include "presentation/core/stat_card.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/vente/widgets/remise_approval_dialog.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

// Builds a user with a fixed colour. Passing nullopt as the role gives an account without one,
// which differs from leaving the argument out.
UserAccount account(std::int64_t id, std::string first, std::string last,
                    std::optional<UserRole> role = UserRole::EMPLOYER) {
  UserAccount u;
  u.id = id;
  u.firstName = std::move(first);
  u.lastName = std::move(last);
  u.role = role;
  u.color = "#ff3366cc";
  return u;
}

// Stands in for the backend. A reload is counted but leaves the list alone, so a test plays the
// reply itself with assignAll().
class FakeUserList final : public UserListSource {
 public:
  // Hands out the list itself, so a widget observing it sees later changes made by the test.
  ObservableList<UserAccount>& users() override { return list; }
  QCoro::Task<> getAllUser() override {
    ++reloads;
    co_return;
  }
  ObservableList<UserAccount> list;
  int reloads = 0;
};

// Counts how often a page is started. onInit() has nothing to wait for, so the count is settled as
// soon as the call returns.
class CountingController final : public PageController {
 public:
  QCoro::Task<> onInit() override {
    ++inits;
    co_return;
  }
  int inits = 0;
};

class DisplayComponentsTest : public test::WidgetTest {
 protected:
  // Pushes the routes in the order given, so the last one ends on top. A second call builds a new
  // router in place of the former.
  void openPages(std::initializer_list<const char*> routes) {
    router = std::make_unique<Router>(&pages, registry, locator);
    Navigator::instance().setRouter(router.get());
    for (const char* r : routes) router->push(r);
  }
  static XButton* button(QWidget* in, const char* name) {
    return in->findChild<XButton*>(QString::fromLatin1(name));
  }
  // Empty when no toast is on show.
  static QString toastMessage() {
    ToastBar* bar = ToastQueue::instance().current();
    auto* label = bar ? bar->findChild<QLabel*>(QStringLiteral("message")) : nullptr;
    return label ? label->text() : QString();
  }

  QStackedWidget pages;
  PageRegistry registry;
  ServiceLocator locator;
  // Declared after the objects it is built with, so it is destroyed before them.
  std::unique_ptr<Router> router;
};

TEST_F(DisplayComponentsTest, DeleteButtonAsksBeforeDeleting) {
  int deletes = 0;
  auto* d = place(new DeleteButton([&] { ++deletes; }));
  auto* shown = qobject_cast<XButton*>(d->control());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->label(), "SUPPRIMER");
  EXPECT_EQ(shown->fontSize(), 10);
  EXPECT_EQ(shown->currentFill(), XButton::deleteRed());  // disabled, yet drawn red

  // The click goes to the wrapping widget, not to the disabled button drawn inside it.
  QTest::mouseClick(d, Qt::LeftButton);
  ASSERT_NE(d->popover(), nullptr);
  EXPECT_EQ(d->popover()->panel()->size(), QSize(200, 100));
  QTest::mouseClick(button(d->popover(), "cancel"), Qt::LeftButton);
  test::settle();
  // Once closed, the popover is no longer reported, so a null here stands for "closed" throughout
  // these tests.
  EXPECT_EQ(d->popover(), nullptr);
  EXPECT_EQ(deletes, 0);

  QTest::mouseClick(d, Qt::LeftButton);
  QTest::mouseClick(button(d->popover(), "continue"), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(d->popover(), nullptr);

  // A label of its own replaces SUPPRIMER and is put in capitals in the same way.
  auto* banish = place(new DeleteButton(nullptr, QStringLiteral("Bannir")));
  EXPECT_EQ(qobject_cast<XButton*>(banish->control())->label(), "BANNIR");
}

TEST_F(DisplayComponentsTest, DeleteConfirmationClosesEvenWhenTheActionShowsAToast) {
  int deletes = 0;
  auto* icon = new QLabel("x");
  // With a control given, that widget takes the place of the red button and no label is needed.
  auto* d = place(new DeleteButton(
      [&] {
        ++deletes;
        // The toast comes up while the popover is still closing. Closing by way of the close step
        // would take the toast first and leave the confirmation open.
        CustomToast::successToast();
      },
      std::nullopt, icon));
  QTest::mouseClick(icon, Qt::LeftButton);  // a tap on the given control
  ASSERT_NE(d->popover(), nullptr);
  QTest::mouseClick(button(d->popover(), "continue"), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(d->popover(), nullptr);  // not left open for a second delete
  EXPECT_EQ(toastMessage(), QString::fromUtf8("Tache bien effectuée "));
  EXPECT_EQ(deletes, 1);
}

TEST_F(DisplayComponentsTest, ContactNumberCallsWritesAndOrders) {
  // The ampersand checks the encoding of the message: unescaped, it would cut the text parameter
  // short.
  session->structName = "Chez Awa & Fils";
  int orders = 0;
  bool popoverClosedBeforeOrder = false;
  // Declared before it is built because the callback needs it. The lambda captures the variable by
  // reference and reads it when the order is placed, by which time it is set.
  ContactNumber* chip = nullptr;
  chip = place(new ContactNumber("+228 90 00 00 00", [&] {
    ++orders;
    // The popover must be out of the way before the order starts, so that whatever the order opens
    // is not closed along with it.
    popoverClosedBeforeOrder = chip->popover() == nullptr || chip->popover()->isClosed();
  }));
  EXPECT_EQ(chip->chip()->label(), "+228 90 00 00 00");

  // Opens the popover, presses one entry and checks that the popover has gone, whichever entry it
  // was.
  auto choose = [&](const char* name) {
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_NE(chip->popover(), nullptr);
    EXPECT_EQ(chip->popover()->panel()->size(), QSize(200, 200));
    QTest::mouseClick(button(chip->popover(), name), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(chip->popover(), nullptr) << name;
  };
  choose("telephone");
  choose("whatsapp");
  choose("order");
  choose("cancel");

  // Of the four choices, the call and the message open an address; ordering and cancelling do not.
  ASSERT_EQ(urls->opened.size(), 2u);
  EXPECT_EQ(urls->opened[0].toString(), "tel:+228 90 00 00 00");
  const QUrl whatsapp = urls->opened[1];
  EXPECT_EQ(whatsapp.scheme(), "whatsapp");
  const QUrlQuery query(whatsapp);
  EXPECT_EQ(query.queryItemValue("phone", QUrl::FullyDecoded), "+228 90 00 00 00");
  // Decoded, the text holds the raw ampersand, the quotes and the line break that stands before
  // the closing quote.
  EXPECT_EQ(query.queryItemValue("text", QUrl::FullyDecoded), "Message de \"Chez Awa & Fils\n\"");
  EXPECT_EQ(orders, 1);
  EXPECT_TRUE(popoverClosedBeforeOrder);
}

TEST_F(DisplayComponentsTest, ContactNumberWithoutWhatsappShowsTheErrorToastAndCloses) {
  // Makes the fake opener refuse this scheme, as a device without the application would.
  urls->refusedSchemes.insert("whatsapp");
  auto* chip = place(new ContactNumber("", nullptr));
  EXPECT_EQ(chip->chip()->label(), "");
  EXPECT_NE(chip->chip()->endIcon(), nullptr);  // the phone icon alone
  QTest::mouseClick(chip, Qt::LeftButton);
  QTest::mouseClick(button(chip->popover(), "whatsapp"), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(chip->popover(), nullptr);
  // A refused address is not recorded as opened, and the user gets a toast instead.
  EXPECT_TRUE(urls->opened.empty());
  EXPECT_EQ(toastMessage(), "WhatsApp n'est pas installe dans ce tephone");
}

TEST_F(DisplayComponentsTest, StatCardAmountInCompactCurrencyForm) {
  // The parts of the amount are joined by a no-break space, which looks like a plain one but does
  // not compare equal to it.
  const QString nb = QString(QChar(0x00A0));
  struct Row {
    double amount;
    std::optional<std::string> currency;
    QString text;
  };
  // A missing and an empty currency both give XFA. From a thousand on the amount is shortened:
  // 1500 becomes 1,50 k and 2500000 becomes 2,50 M, while 12.5 has no suffix. The sign is kept, as
  // in -4,20 k.
  const Row rows[] = {
      {0, std::nullopt, "0,00" + nb + "XFA"},
      {0, "", "0,00" + nb + "XFA"},
      {12.5, "XOF", "12,50" + nb + "XOF"},
      {1500, "EUR", "1,50" + nb + "k" + nb + "EUR"},
      {2500000, "XFA", "2,50" + nb + "M" + nb + "XFA"},
      {-4200, "USD", "-4,20" + nb + "k" + nb + "USD"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(StatCard::amountText(r.amount, r.currency), r.text) << r.amount;
  }
}

TEST_F(DisplayComponentsTest, StatCardAmountSizeAndDescriptionSideFollowThePlatform) {
  const QVariantMap map{{"icons", "assets/icons/info-circle.svg"},
                        {"title", "Recette total"},
                        {"description", "Somme des recettes"},
                        {"somme", 0.0},
                        {"color", QColor(0x2C, 0x85, 0x1E)}};
  for (PlatformKind kind : {PlatformKind::desktop, PlatformKind::phone}) {
    // Set before the card is built and undone at the end of each pass.
    ScopedPlatformKind platform(kind);
    StatCard* card = StatCard::fromMap(map, 26);
    // At y = 380 there is room above the card for the desktop panel, which is 300 high.
    place(card, QSize(260, 170))->move(300, 380);
    EXPECT_EQ(card->titleLabel()->fullText(), "Recette total");
    EXPECT_TRUE(card->amountLabel()->text().endsWith("XFA"));
    // The size passed in, 26, holds on the desktop; a phone uses 16 in its place.
    EXPECT_EQ(card->amountLabel()->font().pixelSize(), kind == PlatformKind::phone ? 16 : 26);

    QTest::mouseClick(card->infoButton(), Qt::LeftButton);
    ASSERT_NE(card->popover(), nullptr);
    const QRect panel = card->popover()->panel()->geometry();
    // The icon's position is relative to its parent, so it is mapped to the window before it is
    // compared with the panel.
    const QRect icon(card->infoButton()->mapTo(window.get(), QPoint(0, 0)),
                     card->infoButton()->size());
    // The desktop opens the larger description above the icon, the phone the smaller one below it.
    if (kind == PlatformKind::desktop) {
      EXPECT_EQ(panel.size(), QSize(300, 300));
      EXPECT_LE(panel.bottom(), icon.top());
    } else {
      EXPECT_EQ(panel.size(), QSize(250, 200));
      EXPECT_GE(panel.top(), icon.bottom());
    }
    QTest::mouseClick(button(card->popover(), "close"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(card->popover(), nullptr);
    // Removes the card so that the next platform starts without the previous one in the window.
    delete card;
  }
}

TEST_F(DisplayComponentsTest, ProfileCardShowsLogoAndNameOnDesktopAndOpensTheProfile) {
  session->account = account(1, "Awa", "Kone");
  openPages({"/devis"});
  {
    // Holds for this block, so the card placed after it is built for the desktop again.
    ScopedPlatformKind platform(PlatformKind::phone);
    ProfileCard phone;
    EXPECT_EQ(phone.nameLabel(), nullptr);
    EXPECT_TRUE(phone.photo()->hasPicture());  // the application's logo
  }
  auto* card = place(new ProfileCard());
  ASSERT_NE(card->nameLabel(), nullptr);
  EXPECT_EQ(card->nameLabel()->text(), "Awa Kone");
  EXPECT_TRUE(card->photo()->hasPicture());

  QTest::mouseClick(card, Qt::LeftButton);
  EXPECT_EQ(router->currentRoute(), "/profile");

  session->account->profileImage = "http://127.0.0.1:1/awa.png";
  // The session has changed behind the card's back, and refresh() makes it take up the new
  // address. The logo must go at once, although no picture has arrived yet.
  card->refresh();
  EXPECT_EQ(card->photo()->url(), "http://127.0.0.1:1/awa.png");
  EXPECT_FALSE(card->photo()->hasPicture());  // the user's colour until it comes
}

TEST_F(DisplayComponentsTest, PopoverMenuOpensItsEntriesBelowAndTheCloseStepClosesIt) {
  int builds = 0;
  // Runs at each opening and returns new buttons, so the entries of a closed menu are not reused.
  // Two openings give a count of 2.
  auto* menu = place(new PopoverMenuWidget([&] {
    ++builds;
    return std::vector<QWidget*>{XButton::primary(nullptr, "A4"), XButton::primary(nullptr, "A5")};
  }));
  menu->move(100, 100);
  QTest::mouseClick(menu, Qt::LeftButton);
  ASSERT_NE(menu->popover(), nullptr);
  EXPECT_EQ(menu->popover()->panel()->size(), QSize(160, 100));
  EXPECT_GT(menu->popover()->panel()->y(), menu->geometry().bottom());
  EXPECT_EQ(menu->popover()->findChildren<XButton*>().size(), 2);
  Navigator::instance().back();
  test::settle();
  EXPECT_EQ(menu->popover(), nullptr);
  QTest::mouseClick(menu, Qt::LeftButton);
  EXPECT_EQ(builds, 2);
}

TEST_F(DisplayComponentsTest, SelectUserAccountPreselectsReportsAndReloads) {
  session->account = account(1, "Awa", "Kone", UserRole::MANAGER);
  // Declared outside the loop because the selectors hold a pointer to it.
  FakeUserList users;
  users.list.assignAll({account(1, "Awa", "Kone", UserRole::MANAGER), account(2, "Binta", "Sy"),
                        account(3, "Chris", "Doe", UserRole::COMPTABLE)});
  struct Row {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> reported;  // nothing reported without an id
    std::optional<std::int64_t> shown;
  };
  // Account 3 is in the list and is both shown and reported. 99 is unknown, so the signed-in
  // account 1 takes its place and is reported. Without an id, account 1 is shown but nothing is
  // reported.
  const Row rows[] = {{3, 3, 3}, {99, 1, 1}, {std::nullopt, std::nullopt, 1}};
  for (const Row& r : rows) {
    std::vector<std::int64_t> reported;
    auto* select = place(new SelectUserAccount(
        [&](const UserAccount& u) { reported.push_back(*u.id); }, r.id, &users));
    // Nobody has touched the selector yet: the report comes from building it.
    EXPECT_EQ(reported,
              r.reported ? std::vector<std::int64_t>{*r.reported} : std::vector<std::int64_t>{});
    ASSERT_NE(select->dropDown(), nullptr);
    EXPECT_EQ(select->dropDown()->count(), 3);
    EXPECT_EQ(select->dropDown()->value()->id, r.shown);
    // Ends its hold on the shared list before the next row builds another selector.
    delete select;
  }
  EXPECT_EQ(users.reloads, 3);  // once per build
}

TEST_F(DisplayComponentsTest, SelectUserAccountKeepsReportingTheChosenAccountAfterAReload) {
  session->account = account(1, "Awa", "Kone");
  FakeUserList users;
  users.list.assignAll({account(2, "Binta", "Sy"), account(3, "Chris", "Doe")});
  std::vector<std::int64_t> reported;
  auto* select = place(
      new SelectUserAccount([&](const UserAccount& u) { reported.push_back(*u.id); }, 3, &users),
      QSize(300, 50));
  select->dropDown()->choose(0);  // Binta, as a click in the list does
  // The accounts come back from the backend: the choice stands.
  users.list.assignAll({account(2, "Binta", "Sy"), account(3, "Chris", "Doe")});
  // The first 3 is the preselection, the first 2 the choice, and the second 2 comes from the
  // reload, which reports the choice again rather than going back to 3.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{3, 2, 2}));
  EXPECT_EQ(select->dropDown()->value()->id, 2);
}

TEST_F(DisplayComponentsTest, SelectUserAccountWithAnEmptyListShowsAnEmptyBoxAndStillReports) {
  session->account = account(1, "Awa", "Kone");
  FakeUserList users;
  std::vector<std::int64_t> reported;
  auto* select = place(
      new SelectUserAccount([&](const UserAccount& u) { reported.push_back(*u.id); }, 5, &users));
  // With no entries there is no drop-down to ask, so callers of dropDown() have to allow for null.
  EXPECT_EQ(select->dropDown(), nullptr);
  // Account 5 cannot be found in an empty list, so the signed-in account 1 is reported.
  EXPECT_EQ(reported, std::vector<std::int64_t>{1});
}

TEST_F(DisplayComponentsTest, SelectUserAccountEntryText) {
  EXPECT_EQ(SelectUserAccount::entryText(account(3, "Chris", "Doe", UserRole::COMPTABLE)),
            "Chris Doe | <b>Comptable</b>");
  // The name is shown as rich text, so its own markup is escaped while the bold tag around the
  // role stays. An account without a role reads as Vendeur.
  EXPECT_EQ(SelectUserAccount::entryText(account(4, "<i>A", "&B", std::nullopt)),
            "&lt;i&gt;A &amp;B | <b>Vendeur</b>");
}

TEST_F(DisplayComponentsTest, ResponsivePicksByPlatformAndWindowWidth) {
  struct Row {
    PlatformKind kind;
    int width;
    Responsive::Layout layout;
  };
  // The limit for a phone is 850: 849 still gets the phone layout and 850 the tablet one. A
  // desktop keeps its layout at any width tried here, even 300.
  const Row rows[] = {
      {PlatformKind::phone, 820, Responsive::Layout::phone},
      {PlatformKind::phone, 849, Responsive::Layout::phone},
      {PlatformKind::phone, 850, Responsive::Layout::tablet},
      {PlatformKind::phone, 1400, Responsive::Layout::tablet},
      {PlatformKind::desktop, 300, Responsive::Layout::desktop},
      {PlatformKind::desktop, 1400, Responsive::Layout::desktop},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Responsive::layoutFor(r.kind, r.width), r.layout) << r.width;
  }

  ScopedPlatformKind platform(PlatformKind::phone);
  auto* phone = new QLabel("phone");
  auto* tablet = new QLabel("tablet");
  auto* desktop = new QLabel("desktop");
  window->resize(820, 600);
  // Given little room, it still looks at the window's width.
  auto* r = place(new Responsive(phone, tablet, desktop), QSize(200, 100));
  EXPECT_EQ(r->currentWidget(), phone);
  // Crossing 850 upwards and then downwards must switch the page both ways, without the widget
  // being built again.
  window->resize(900, 600);
  EXPECT_EQ(r->currentWidget(), tablet);
  window->resize(600, 600);
  EXPECT_EQ(r->currentWidget(), phone);
}

TEST_F(DisplayComponentsTest, NoDataWidgetShrinksItsTextToTwelveAndNoFurther) {
  const QString text = QString::fromUtf8("Pas de données");
  QFont font;
  font.setWeight(QFont::Black);
  // The wanted size is a ceiling: ample room gives 30 or 20 as asked, not more.
  EXPECT_EQ(NoDataWidget::fittingPixelSize(text, font, QSize(2000, 500), 30), 30);
  EXPECT_EQ(NoDataWidget::fittingPixelSize(text, font, QSize(2000, 500), 20), 20);
  // Nothing fits in 10 by 5 pixels, yet the result stops at 12.
  EXPECT_EQ(NoDataWidget::fittingPixelSize(text, font, QSize(10, 5), 30), 12);
  // The exact size depends on the installed font, so just the range between the two limits is
  // checked.
  const int middle = NoDataWidget::fittingPixelSize(text, font, QSize(90, 500), 30);
  EXPECT_GT(middle, 12);
  EXPECT_LT(middle, 30);

  CountingController controller;
  auto* wide = place(new NoDataWidget(&controller), QSize(600, 300));
  EXPECT_EQ(wide->textPixelSize(), 30);
  auto* narrow = place(new NoDataWidget(&controller), QSize(50, 120));
  EXPECT_EQ(narrow->textPixelSize(), 12);
}

// In a column (a page that scrolls), the text is drawn at 30 again after a
// moment squeezed, and the room it asks for never depends on the size its text
// was last fitted to: else the column's next pass gives it another height,
// which fits the text anew, without end.
TEST_F(DisplayComponentsTest, NoDataWidgetAsksForTheSameRoomWhateverItsTextWasFittedTo) {
  CountingController controller;
  auto* column = new QWidget();
  auto* layout = new QVBoxLayout(column);
  auto* empty = new NoDataWidget(&controller);
  layout->addWidget(empty);
  layout->addStretch();
  place(column, QSize(600, 400));
  test::settle();
  // Noted before the squeeze, as the values that the widget has to come back to.
  const int asked = empty->sizeHint().height();
  const int given = empty->height();
  EXPECT_EQ(empty->textPixelSize(), 30);

  empty->resize(600, 60);  // squeezed by a passing layout
  // The refit happens within the resize itself, so the small size is seen before the layout runs
  // again.
  EXPECT_EQ(empty->textPixelSize(), 12);
  // Lets the column lay itself out again. A size hint that followed the small text would lead to
  // another height here.
  test::settle();
  EXPECT_EQ(empty->sizeHint().height(), asked);
  EXPECT_EQ(empty->height(), given);
  EXPECT_EQ(empty->textPixelSize(), 30);
}

TEST_F(DisplayComponentsTest, NoDataRetryStartsTheControllerUnderTheOverlay) {
  CountingController controller;
  std::vector<bool> overlay;
  // Records each change of the overlay, with the window as context so that the connection ends
  // with it.
  QObject::connect(AppLoadingOverlay::instance().get(), &AppLoadingOverlay::showingChanged,
                   window.get(), [&](bool showing) { overlay.push_back(showing); });
  auto* empty = place(new NoDataWidget(&controller), QSize(600, 300));
  EXPECT_EQ(empty->retryButton()->label(), QString::fromUtf8("RÉESSAYER"));
  QTest::mouseClick(empty->retryButton(), Qt::LeftButton);
  EXPECT_EQ(controller.inits, 1);
  // One showing and one hiding: the overlay came up for the controller's start and did not stay.
  EXPECT_EQ(overlay, (std::vector<bool>{true, false}));
}

TEST_F(DisplayComponentsTest, NotFoundHomeGoesToTheStartPage) {
  struct Row {
    bool signedIn;
    std::string start;
  };
  for (const Row& r : {Row{false, "/login"}, Row{true, "/comptabilite"}}) {
    // Both flags are needed to count as signed in, so they are switched together.
    session->structureSet = session->userSet = r.signedIn;
    session->role = UserRole::MANAGER;
    // The second route is not a known page, so the router shows the not-found screen for it.
    openPages({"/devis", "/no-such-page"});
    auto* page = dynamic_cast<NotFound404Error*>(router->currentScreen());
    ASSERT_NE(page, nullptr);
    page->resize(1000, 700);
    // Keeps what the navigation prints out of the test's output; the text itself is not checked.
    testing::internal::CaptureStdout();
    QTest::mouseClick(page->homeButton(), Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    // The start page replaces the whole stack: /devis is gone too, so back cannot lead to the
    // unknown page.
    EXPECT_EQ(router->routes(), std::vector<std::string>{r.start});
    // The Navigator holds a plain pointer, so it has to let go before the router is destroyed.
    Navigator::instance().setRouter(nullptr);
    router.reset();
    test::settle();
  }
}

TEST_F(DisplayComponentsTest, SomethingWentWrongFermerRunsTheCloseStep) {
  openPages({"/devis", "/clients"});
  auto* page = place(new SomethingWentWrong(), QSize(1000, 700));
  CustomToast::errorToast();
  // The button takes one close step per click: the first goes to the toast and leaves both pages,
  // the second leaves the page.
  QTest::mouseClick(page->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(CustomToast::errorToastOpen());  // the toast first
  EXPECT_EQ(router->depth(), 2u);
  QTest::mouseClick(page->closeButton(), Qt::LeftButton);
  EXPECT_EQ(router->depth(), 1u);
}

TEST_F(DisplayComponentsTest, BrokenLinkTexts) {
  auto* page = place(new BrokenLink(), QSize(800, 600));
  EXPECT_EQ(page->findChild<QLabel*>("title")->text(), "Oups, NON PERMIS !!!");
  EXPECT_EQ(page->findChild<QLabel*>("message")->text(),
            "Vous n'avez pas les autorisations requises pour effectuer cette action.\n"
            "Veuillez contacter votre hierachie!");
  // The page offers no button, so leaving it is up to the surrounding navigation.
  EXPECT_TRUE(page->findChildren<QAbstractButton*>().isEmpty());
}

}  // namespace
}  // namespace zelvora

namespace zelvora::test {
namespace {

class OverlayDialogsTest : public WidgetTest {};

// Runs the question and stores its answer once there is one. `ask` is taken by value, so the
// closure and its captures live in the coroutine while it is suspended. `answer` must outlive the
// wait, since it is written after the dialog has finished.
QCoro::Task<> keepDialogAnswer(std::function<QCoro::Task<bool>()> ask, std::optional<bool>* answer) {
  QCoro::Task<bool> asked = ask();
  const bool given = co_await asked;
  *answer = given;
}

// Asks `ask` and returns the dialog it opened over the window.
template <class Dialog>
Dialog* startAskingDialog(QWidget* window, std::function<QCoro::Task<bool>()> ask,
                    std::optional<bool>* answer) {
  // The task is not kept: a QCoro task starts at once and runs on without its handle. Control
  // returns at the first real wait, when the dialog is already open and can be found below.
  keepDialogAnswer(std::move(ask), answer);
  return window->findChild<Dialog*>();
}

std::function<QCoro::Task<bool>()> askConfirmDialog(QWidget* window) {
  return [window] { return ConfirmDialog::ask(window, {.title = "Supprimer", .content = "Sur ?"}); };
}

std::function<QCoro::Task<bool>()> askRemiseDialog(QWidget* window) {
  return [window] {
    // The check accepts whatever password it is given, so the test is about the dialog's flow and
    // not about the password.
    return RemiseApprovalDialog::ask(
        QSize(1000, 700), [](QString) -> QCoro::Task<bool> { co_return true; }, window);
  };
}

TEST_F(OverlayDialogsTest, ConfirmAnswersByItsButtonsAndEscapeNotByATapBeside) {
  struct Case {
    const char* name;
    std::function<void(ConfirmDialog*)> act;
    bool expected;
  };
  // The two buttons, the Escape key and the close step are the ways out; confirming is the one
  // that answers yes.
  const Case cases[] = {
      {"confirm", [](ConfirmDialog* d) { QTest::mouseClick(d->confirmButton(), Qt::LeftButton); },
       true},
      {"cancel", [](ConfirmDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); },
       false},
      {"escape", [](ConfirmDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
      {"close step", [](ConfirmDialog*) { Navigator::instance().backPage(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<bool> answer;
    ConfirmDialog* dialog = startAskingDialog<ConfirmDialog>(window.get(), askConfirmDialog(window.get()), &answer);
    ASSERT_NE(dialog, nullptr);
    // A tap on the dimmed layer beside the card leaves the question open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    settle();
    EXPECT_TRUE(dialog->isVisible());
    // Still empty, which differs from a stored false: the question has not been answered yet.
    EXPECT_FALSE(answer.has_value());

    c.act(dialog);
    // The coroutine may resume through the event loop, so the answer is read after this.
    settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.expected);
    EXPECT_EQ(window->findChild<ConfirmDialog*>(), nullptr);
    // The dialog must also leave the Navigator's overlays, or the next back would go to a dialog
    // that no longer exists.
    EXPECT_EQ(Navigator::instance().topOverlay(), nullptr);
  }
}

TEST_F(OverlayDialogsTest, RemiseApprovalStaysOpenOnATapBesideAndAnswersOnValidation) {
  std::optional<bool> answer;
  auto* dialog =
      startAskingDialog<RemiseApprovalDialog>(window.get(), askRemiseDialog(window.get()), &answer);
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(answer.has_value());

  // Any text will do here, as the check passed in returns true.
  QTest::keyClicks(dialog->passwordField()->lineEdit(), "secret");
  QTest::mouseClick(dialog->validateButton(), Qt::LeftButton);
  settle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(*answer);
}

// A dialog taken down with its window (or by its owner) answers "no" rather
// than leaving the step that asked waiting for ever.
TEST_F(OverlayDialogsTest, ADialogDestroyedWithoutAnAnswerCompletesTheAskWithNo) {
  {
    std::optional<bool> answer;
    // Destroys the dialog while the coroutine is still waiting on it. The wait has to end with
    // false; otherwise the optional would stay empty.
    delete startAskingDialog<ConfirmDialog>(window.get(), askConfirmDialog(window.get()), &answer);
    settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
  }
  {
    std::optional<bool> answer;
    // The same rule holds for the approval dialog, even though its password check was never run.
    delete startAskingDialog<RemiseApprovalDialog>(window.get(), askRemiseDialog(window.get()), &answer);
    settle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
  }
}

}  // namespace
}  // namespace zelvora::test
