/*
 * Drives the planning page as a user would, with mouse clicks and typed keys, and checks the
 * result on the widgets, in the page's own controller and in the database. Tasks stored by a test
 * go in before openList() builds the page, so the first load finds them. Steps that write or load
 * are generally followed by idle(), and changes of display by settle(), before results are read.
 * Two tests build a form or a card alone, without a page.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/list/record_list_model.h"
#include "core/platform.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/date_picker_dialog.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/popover.h"
#include "presentation/core/time_picker_dialog.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_date_and_time_picker.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_taches/gestion_taches_screen.h"
#include "presentation/gestion_taches/tache_fixture.h"
#include "presentation/gestion_taches/widgets/day_strip.h"
#include "presentation/gestion_taches/widgets/tache_card.h"
#include "presentation/gestion_taches/widgets/tache_card_add.h"
#include "app/feature_pages.h"
#include "support/card_clicks.h"
#include "support/geometry_checks.h"

namespace zelvora {
namespace {

// A local time in 2026, the year of the fixture's clock; the hour is 10 unless given, so two calls
// for one day are equal.
DateTime localAt(int month, int day, int hour = 10) { return DateTime::local(2026, month, day, hour); }

// Opens the planning routes on the fixture's router and works their widgets. The helpers holding
// ASSERT macros return void, as gtest needs, and a failed ASSERT there leaves the helper, not the
// test.
class TacheScreensTest : public test::TacheFixture {
 protected:
  void SetUp() override {
    // The fonts come first, so that whatever the base set-up and the pages build is measured with
    // them.
    AppFonts::install();
    TacheFixture::SetUp();
    registerFeaturePages(registry);
    resize({1000, 700});
  }

  // Replaces the whole route stack, so after a second call the widgets must be fetched anew. Null
  // when the current screen holds no planning page, which callers assert.
  GestionTacheScreen* openList() {
    router->offAll("/plannings");
    idle();
    return router->currentScreen()->findChild<GestionTacheScreen*>();
  }

  // The controller found in the service locator, the one the page works with; the fixture's
  // controller member is made apart from it.
  std::shared_ptr<TacheController> pageController() {
    return ServiceLocator::instance().find<TacheController>();
  }

  // Clicks the action named `action` of the card of task `id`.
  void clickCard(GestionTacheScreen* screen, std::int64_t id, const char* action) {
    const QModelIndex index = screen->model()->index(screen->model()->rowOfId(id), 0);
    ASSERT_TRUE(test::clickCardAction(screen->list(), index, action));
    test::settle();
  }

  void clickStrip(GestionTacheScreen* screen, const QString& day) {
    const auto& entries = screen->strip()->entries();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      if (entries[static_cast<std::size_t>(i)].day == day) {
        QTest::mouseClick(screen->strip(), Qt::LeftButton, {}, screen->strip()->itemRect(i).center());
        test::settle();
        return;
      }
    }
    ADD_FAILURE() << "no day " << day.toStdString();
  }

  // Clicks the entry of an open menu (popover) whose text shows `text`.
  static void chooseInMenu(Popover* menu, const QString& text) {
    ASSERT_NE(menu, nullptr);
    for (QPushButton* b : menu->findChildren<QPushButton*>()) {
      // A button matches by its exact text or by a label inside it that begins with text, so an
      // entry with more words after the name is still found. The first match is clicked and the
      // search ends.
      bool match = b->text() == text;
      for (QLabel* l : b->findChildren<QLabel*>()) match = match || l->text().startsWith(text);
      if (match) {
        QTest::mouseClick(b, Qt::LeftButton);
        test::settle();
        return;
      }
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
  }

  // Goes through both dialogs in order: OK on the date opens the time dialog, which is why
  // openDialog() is asked again. A dialog of another type, or none, makes the cast null and fails
  // the assertion.
  static void pick(XDateAndTimePicker* p, QDate date, QTime time) {
    QTest::mouseClick(p, Qt::LeftButton);
    auto* dates = qobject_cast<DatePickerDialog*>(p->openDialog());
    ASSERT_NE(dates, nullptr);
    dates->calendar()->setSelectedDate(date);
    QTest::mouseClick(dates->okButton(), Qt::LeftButton);
    auto* times = qobject_cast<TimePickerDialog*>(p->openDialog());
    ASSERT_NE(times, nullptr);
    times->timeEdit()->setTime(time);
    QTest::mouseClick(times->okButton(), Qt::LeftButton);
  }

  static void answer(QWidget* window, bool confirm) {
    auto* dialog = window->findChild<ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
  }

  std::vector<std::int64_t> listedIds(GestionTacheScreen* screen) {
    std::vector<std::int64_t> ids;
    for (int r = 0; r < screen->model()->rowCount(); ++r) {
      ids.push_back(screen->model()->record<Tache>(r).id.value_or(0));
    }
    // Sorted, so that comparisons test which tasks are listed and not their order.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Every control of a form lies within the width of the scroll view
  // around it, and its text fits.
  static void expectFitsAcross(QWidget* form) {
    // Climbs to the scroll area's viewport, known by the object name Qt gives it. A form outside a
    // scroll area ends with null and fails the assertion. Positions are checked on the left and
    // right only, since the form may be taller than the view and scroll.
    QWidget* view = form->parentWidget();
    while (view && view->objectName() != QStringLiteral("qt_scrollarea_viewport")) {
      view = view->parentWidget();
    }
    ASSERT_NE(view, nullptr);
    for (const QWidget* w : form->findChildren<QWidget*>()) {
      // Visibility is taken relative to the form, so controls hidden within it and empty ones are
      // passed over.
      if (!w->isVisibleTo(form) || w->size().isEmpty()) continue;
      const QRect r(w->mapTo(view, QPoint(0, 0)), w->size());
      EXPECT_LE(r.right(), view->width()) << test::describe(w);
      EXPECT_GE(r.left(), 0) << test::describe(w);
      EXPECT_EQ(test::overflow(w), "");
    }
  }

  // The card's buttons do not overlap each other.
  void expectButtonsApart(GestionTacheScreen* screen, std::int64_t id) {
    const int row = screen->model()->rowOfId(id);
    const QRect rect = screen->list()->visualRect(screen->model()->index(row, 0));
    const QModelIndex index = screen->model()->index(row, 0);
    const QRect more = test::cardActionRect(screen->list(), index, "more");
    const QRect edit = test::cardActionRect(screen->list(), index, "edit");
    const QRect cancelOrDelete = test::cardActionRect(screen->list(), index, "cancelOrDelete");
    EXPECT_FALSE(more.intersects(edit));
    EXPECT_FALSE(edit.intersects(cancelOrDelete));
    EXPECT_GE(edit.left(), ActionCardDelegate::contentRect(rect).left());
  }

  // Settles and repaints before the grab, so the picture shows the finished layout. mkpath also
  // succeeds when the folder exists.
  void shoot(const QString& name) {
    test::settle();
    window->repaint();
    const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + "/" + name + ".png";
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
  }

  void resize(QSize size) {
    window->resize(size);
    pages->setGeometry(window->rect());
    test::settle();
  }
};

// A tap on a calendar slot moves the strip there; the side form then stores
// a task for a collaborator, who gets its message once it is stored.
TEST_F(TacheScreensTest, TaskForCollaboratorFromCalendarSlot) {
  GestionTacheScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->currentBody(), screen->noData());
  QTest::mouseClick(screen->viewSwitch(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(screen->currentBody(), screen->calendar());
  // The signal is emitted directly, which spares finding the pixel of the slot; 14 is the hour
  // tapped, on 20 May.
  emit screen->calendar()->tapped(CalendarTap{.date = localAt(5, 20, 14)});
  test::settle();
  const auto controller = pageController();
  EXPECT_EQ(controller->selectedDay(), QDate(2026, 5, 20));
  ASSERT_EQ(screen->strip()->entries().size(), 11u);
  EXPECT_EQ(screen->strip()->entries()[1].day, QStringLiteral("20"));
  EXPECT_TRUE(screen->strip()->entries()[1].selected);

  TacheCardAdd* form = screen->sideForm();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->field("titre"), nullptr);
  QTest::keyClicks(form->field("titre")->lineEdit(), QStringLiteral("Essayage robe"));
  pick(form->startPicker(), QDate(2026, 5, 20), QTime(14, 0));
  pick(form->endPicker(), QDate(2026, 5, 20), QTime(15, 30));
  // The users are loaded in the background; the menu needs them before it opens.
  idle();
  ASSERT_FALSE(form->users().empty());
  QTest::mouseClick(form->assigneeBox(), Qt::LeftButton);
  test::settle();
  chooseInMenu(form->menu(), QStringLiteral("Binta Sow"));
  EXPECT_EQ(form->tache().employeAccountId, 2);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  idle();

  ASSERT_EQ(controller->listTache.size(), 1u);
  const Tache stored = *db->collection<Tache>().get(*controller->listTache[0].id);
  EXPECT_EQ(stored.label, "Essayage robe");
  EXPECT_EQ(stored.employeAccountId, 2);
  EXPECT_EQ(stored.startAt->toLocal(), localAt(5, 20, 14));
  EXPECT_EQ(stored.endAt->toLocal(), DateTime::local(2026, 5, 20, 15, 30));
  const auto sent = notifications();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].userId, 2);
  // The side form starts again on a task of the signed-in user.
  ASSERT_NE(screen->sideForm(), form);
  // The saved form has been replaced, so it was compared by address and is not used again. The new
  // one has no label, and its assignee is back to account 1 from the 2 chosen before.
  EXPECT_FALSE(screen->sideForm()->tache().label);
  EXPECT_EQ(screen->sideForm()->tache().employeAccountId, kUserId);

  // Back to the list: the task shows on the tapped day.
  QTest::mouseClick(screen->viewSwitch(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(screen->currentBody(), screen->list());
  EXPECT_EQ(screen->model()->rowCount(), 1);
  EXPECT_EQ(screen->strip()->entries()[1].marked, 1);
}

// The strip narrows the list to a day, "Tout" shows everything, and the
// calendar opens each time on the week of the strip's first day.
TEST_F(TacheScreensTest, MovingBetweenDaysAndViews) {
  // Task 1 spans 15 and 16 May, task 2 starts on the 17th without an end, task 3 lies in June. So
  // the 16th lists task 1 by its span, the 17th task 2, and the 18th nothing, as a task without an
  // end covers its starting day alone.
  storeTache(1, localAt(5, 15), localAt(5, 16));
  storeTache(2, localAt(5, 17), std::nullopt);
  storeTache(3, localAt(6, 15), std::nullopt);
  GestionTacheScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(listedIds(screen), (std::vector<std::int64_t>{1, 2, 3}));
  struct Case {
    QString day;
    std::vector<std::int64_t> shown;
  };
  // The whole-planning entry comes last, which leaves the filter open for the search below.
  for (const Case& c : {Case{"16", {1}}, Case{"17", {2}}, Case{"18", {}}, Case{"*", {1, 2, 3}}}) {
    clickStrip(screen, c.day);
    EXPECT_EQ(listedIds(screen), c.shown) << c.day.toStdString();
    // The cast gives both branches of the conditional a common type, QWidget*.
    EXPECT_EQ(screen->currentBody(), c.shown.empty() ? static_cast<QWidget*>(screen->noData())
                                                     : screen->list());
  }
  QTest::keyClicks(screen->search()->lineEdit(), QStringLiteral("zzz"));
  EXPECT_EQ(screen->model()->rowCount(), 0);
  screen->search()->lineEdit()->clear();

  QTest::mouseClick(screen->viewSwitch(), Qt::LeftButton);
  test::settle();
  PlanningCalendar* calendar = screen->calendar();
  // With no selection this gives an invalid QDate, which equals none of the expected dates.
  const auto selectedDate = [calendar] {
    const auto at = calendar->selectedDate();
    if (!at) return QDate();
    const DateTimeFields f = at->toLocal().fields();
    return QDate(f.year, f.month, f.day);
  };
  EXPECT_EQ(calendar->view(), CalendarViewKind::Week);
  EXPECT_EQ(selectedDate(), QDate(2026, 5, 15));
  // Moves the calendar away, to July in month view. The next two clicks go to the list and back,
  // after which it must stand on the week of 15 May again.
  calendar->setView(CalendarViewKind::Month);
  calendar->setSelectedDate(localAt(7, 1));
  QTest::mouseClick(screen->viewSwitch(), Qt::LeftButton);
  QTest::mouseClick(screen->viewSwitch(), Qt::LeftButton);
  test::settle();
  EXPECT_EQ(calendar->view(), CalendarViewKind::Week);
  EXPECT_EQ(selectedDate(), QDate(2026, 5, 15));
  // The calendar shows every loaded task whatever the list shows.
  clickStrip(screen, "17");
  EXPECT_EQ(screen->calendar()->isVisible(), true);
  EXPECT_EQ(pageController()->listTache.size(), 3u);
}

// "Modifier" opens the form page on the task; saving it keeps its status,
// reference and creator, and closes the page.
TEST_F(TacheScreensTest, EditThroughTheFormPageKeepsStatusReferenceAndCreator) {
  // Creator 3 differs from the signed-in account 1, so a save that wrote the current user as
  // creator would show.
  Tache t = storeTache(40, localAt(5, 18), localAt(5, 19), 2, 3, "Retouche");
  // storeTache has already written the task and returned a copy; the changes below reach the
  // database with the second put, under the same id.
  t.tacheStatus = TacheStatus::EN_COURS;
  t.reference = "Ab12Cd";
  db->collection<Tache>().put(t);
  GestionTacheScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  clickCard(screen, 40, "edit");
  idle();
  auto* page = router->currentScreen()->findChild<AddTacheScreen*>();
  ASSERT_NE(page, nullptr);
  TacheCardAdd* form = page->form();
  EXPECT_EQ(form->field("titre")->text(), QStringLiteral("Retouche"));
  EXPECT_EQ(form->startPicker()->value()->value(), localAt(5, 18));
  QTest::keyClicks(form->field("titre")->lineEdit(), QStringLiteral(" ourlet"));
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(router->currentScreen()->findChild<AddTacheScreen*>(), nullptr);
  const Tache after = *db->collection<Tache>().get(40);
  EXPECT_EQ(after.label, "Retouche ourlet");
  EXPECT_EQ(after.tacheStatus, TacheStatus::EN_COURS);
  EXPECT_EQ(after.reference, "Ab12Cd");
  EXPECT_EQ(after.createAccountId, 3);
}

// The form refuses a task without title or start, or ending before it starts.
TEST_F(TacheScreensTest, FormChecksTitleAndDates) {
  // Counts the calls of the form's callback over the whole loop; before, taken for each case,
  // gives the change: 1 for an accepted task, 0 for a refused one.
  int saved = 0;
  struct Case {
    const char* title;
    std::optional<DateTime> start;
    std::optional<DateTime> end;
    bool accepted;
  };
  // An end equal to the start is refused like an earlier one (10:00 and 10:00), one hour later is
  // accepted (10:00 and 11:00), and so is a task without an end.
  for (const Case& c : {Case{"", localAt(5, 20), std::nullopt, false},
                        Case{"A", std::nullopt, localAt(5, 20), false},
                        Case{"A", localAt(5, 20), localAt(5, 20), false},
                        Case{"A", localAt(5, 20), localAt(5, 19), false},
                        Case{"A", localAt(5, 20), std::nullopt, true},
                        Case{"A", localAt(5, 20), localAt(5, 20, 11), true}}) {
    Tache t;
    t.label = c.title;
    t.startAt = c.start;
    t.endAt = c.end;
    const int before = saved;
    TacheCardAdd form(t, [&saved](const Tache&) { ++saved; });
    form.submit();
    EXPECT_EQ(saved - before, c.accepted ? 1 : 0) << c.title << " " << c.start.has_value();
  }
}

// The status menu marks a task done; cancelling and deleting ask first.
TEST_F(TacheScreensTest, MarkDoneThenCancelAndDeleteAfterConfirmation) {
  storeTache(7, localAt(5, 15), std::nullopt, 2, kUserId, "Livraison");
  GestionTacheScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  clickCard(screen, 7, "status");
  ASSERT_NE(screen->cards()->openPopover(), nullptr);
  chooseInMenu(screen->cards()->openPopover(), QStringLiteral("Tache termine"));
  idle();
  EXPECT_EQ(db->collection<Tache>().get(7)->tacheStatus, TacheStatus::TERMINE);

  // One card action serves two steps, chosen by the status. On a finished task it asks and then
  // sets ABANDONNE; on an abandoned one, below, it asks and then deletes. Refusing leaves the
  // record as it was both times.
  clickCard(screen, 7, "cancelOrDelete");
  answer(window.get(), false);
  idle();
  EXPECT_EQ(db->collection<Tache>().get(7)->tacheStatus, TacheStatus::TERMINE);
  clickCard(screen, 7, "cancelOrDelete");
  answer(window.get(), true);
  idle();
  EXPECT_EQ(db->collection<Tache>().get(7)->tacheStatus, TacheStatus::ABANDONNE);

  clickCard(screen, 7, "cancelOrDelete");
  answer(window.get(), false);
  idle();
  EXPECT_FALSE(db->collection<Tache>().get(7)->deleteAt);
  clickCard(screen, 7, "cancelOrDelete");
  answer(window.get(), true);
  idle();
  // Deletion is a mark: the record can still be read and carries deleteAt, while the list no
  // longer shows it.
  EXPECT_TRUE(db->collection<Tache>().get(7)->deleteAt);
  EXPECT_EQ(screen->currentBody(), screen->noData());
}

// Cards keep the widths they measured by font: after a change of the
// application's font a card lays out as a new card would.
TEST_F(TacheScreensTest, CardWidthsFollowTheApplicationFont) {
  // One card measures before and after the change, so widths it kept from the first font would
  // show.
  TacheCard card({}, "/plannings");
  ASSERT_TRUE(card.access());
  Tache t;
  t.id = 1;
  t.label = "Livraison";
  t.tacheStatus = TacheStatus::A_VENIR;
  const QRect area(0, 0, 900, 10000);
  const TacheCard::Geometry before = card.geometryOf(area, t);
  const QFont kept = QApplication::font();
  QFont wider = kept;
  wider.setLetterSpacing(QFont::AbsoluteSpacing, 6);
  QApplication::setFont(wider);
  const TacheCard::Geometry after = card.geometryOf(area, t);
  // The fresh card must measure while the wide font is still set. The font is restored before the
  // checks, as it belongs to the whole application.
  const TacheCard::Geometry fresh = TacheCard({}, "/plannings").geometryOf(area, t);
  QApplication::setFont(kept);
  EXPECT_GT(after.edit.width(), before.edit.width());
  EXPECT_GT(after.status.width(), before.status.width());
  EXPECT_EQ(after.status, fresh.status);
  EXPECT_EQ(after.more, fresh.more);
  EXPECT_EQ(after.edit, fresh.edit);
  EXPECT_EQ(after.cancelOrDelete, fresh.cancelOrDelete);
  EXPECT_EQ(after.height, fresh.height);
}

// A collaborator on a phone sees every task of the planning, and "+" opens
// an empty form with no assignee.
TEST_F(TacheScreensTest, CollaboratorView) {
  // Account 1 is the assignee of task 1 and the creator of task 2, but has no part in task 3
  // (assignee 2, creator 3); the third is the one that shows nothing is filtered out.
  storeTache(1, localAt(5, 15), std::nullopt, kUserId, 3);
  storeTache(2, localAt(5, 15), std::nullopt, 3, kUserId);
  storeTache(3, localAt(5, 15), std::nullopt, 2, 3);
  // Role, platform kind and size are set before the page opens, since its make-up depends on them:
  // here it has an add button and no side form.
  signIn(UserRole::EMPLOYER);
  ScopedPlatformKind phone(PlatformKind::phone);
  resize({390, 800});
  GestionTacheScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(listedIds(screen), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(screen->sideForm(), nullptr);
  ASSERT_NE(screen->addButton(), nullptr);
  QTest::mouseClick(screen->addButton(), Qt::LeftButton);
  idle();
  auto* page = router->currentScreen()->findChild<AddTacheScreen*>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->form()->tache().employeAccount);
  EXPECT_NE(page->form()->field("titre"), nullptr);  // the role may create tasks
}

// Takes pictures of the list and the form on a desktop and on a phone, and checks the layout with
// one crowded task. Both parts set the window size before opening the page.
TEST_F(TacheScreensTest, Screenshots) {
  Tache full = storeTache(1, localAt(5, 15, 9), localAt(5, 16, 17), 2, kUserId, "Essayage robe de soirée");
  full.description = "Deuxième essayage, retouches à la taille";
  full.client = std::make_shared<ClientEmbedded>();
  full.client->nomComplet = "Mme Ekane";
  full.client->telephone = "699001122";
  full.client->clientType = ClientType::PARTICULIER;
  full.employeAccount->phone = "690000002";
  full.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (const char* name : {"Tissu wax 6 yards", "Fil doré"}) {
    auto e = std::make_shared<EquipementEmbedded>();
    e->name = name;
    e->description = "Stock atelier";
    full.equipements->push_back(e);
  }
  full.tacheStatus = TacheStatus::EN_COURS;
  db->collection<Tache>().put(full);
  storeTache(2, localAt(5, 17, 8), std::nullopt, std::nullopt, kUserId, "Livraison");

  resize({851, 650});
  GestionTacheScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  clickCard(screen, 1, "more");
  shoot("planning_list-desktop");
  TacheCardAdd* form = screen->sideForm();
  ASSERT_NE(form, nullptr);
  // True for the form itself and whatever is nested in it, however deep; isAncestorOf alone would
  // leave out the form.
  const auto inForm = [form](const QWidget* w) { return form == w || form->isAncestorOf(w); };
  EXPECT_EQ(test::joined(test::cutControls(screen, inForm)), "");
  expectFitsAcross(form);
  expectButtonsApart(screen, 1);

  clickCard(screen, 1, "edit");
  idle();
  form = router->currentScreen()->findChild<AddTacheScreen*>()->form();
  shoot("planning_form-desktop");
  expectFitsAcross(form);

  ScopedPlatformKind phone(PlatformKind::phone);
  resize({390, 800});
  screen = openList();
  ASSERT_NE(screen, nullptr);
  clickCard(screen, 1, "more");
  shoot("planning_list-phone");
  EXPECT_EQ(test::joined(test::cutControls(router->currentScreen())), "");
  expectButtonsApart(screen, 1);
  clickCard(screen, 1, "edit");
  idle();
  form = router->currentScreen()->findChild<AddTacheScreen*>()->form();
  shoot("planning_form-phone");
  expectFitsAcross(form);
}

}  // namespace
}  // namespace zelvora
