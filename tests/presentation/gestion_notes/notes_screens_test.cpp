/*
 * Drives the notes pages through real widgets: it opens routes, types, clicks buttons and painted
 * cards, then compares the screen, the page's controller and the database. Tests of whole pages go
 * through openList and read the controller from the service locator, while tests of the editor
 * alone build a NotesCardAdd on the fixture's own controller. Work started by a click is finished
 * with idle or settle before its result is checked. The last test saves screenshots and checks
 * that controls fit at a desktop and a phone size.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QInputMethodEvent>
#include <QListView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "core/list/record_list_model.h"
#include "core/platform.h"
#include "platform/rich_text/delta_document.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/gestion_notes/gestion_notes_screen.h"
#include "presentation/gestion_notes/notes_fixture.h"
#include "presentation/gestion_notes/widgets/notes_card.h"
#include "presentation/gestion_notes/widgets/notes_card_add.h"
#include "app/feature_pages.h"
#include "support/card_clicks.h"
#include "support/geometry_checks.h"

namespace zelvora {
namespace {

// Adjacent literals join into one string. Character formats (bold, italic, link) sit on the text
// they cover, while header and list sit on the "\n" that ends their line. Tests compare this text
// exactly, so its spacing and key order matter too.
constexpr const char* kFormatted =
    R"([{"insert":"Commande Mme Ekane"},{"insert":"\n","attributes":{"header":2}},)"
    R"({"insert":"Robe en "},{"insert":"wax","attributes":{"bold":true}},)"
    R"({"insert":", livraison "},{"insert":"vendredi","attributes":{"italic":true,"underline":true}},)"
    R"({"insert":"\n"},{"insert":"Tissu 6 yards"},{"insert":"\n","attributes":{"list":"bullet"}},)"
    R"({"insert":"Doublure"},{"insert":"\n","attributes":{"list":"bullet"}},)"
    R"({"insert":"Modèle: "},{"insert":"catalogue","attributes":{"link":"https://example.org/c"}},)"
    R"({"insert":" 👗\n"}])";

class NotesScreensTest : public test::NotesFixture {
 protected:
  void SetUp() override {
    AppFonts::install();
    NotesFixture::SetUp();
    // Needed before openList or any route change, since the router can then find the notes and
    // employer pages.
    registerFeaturePages(registry);
  }

  // Returns null when the current screen holds no notes list, so callers assert on it before use.
  // The idle call lets the page finish its first load.
  GestionNotesScreen* openList() {
    router->offAll("/notes");
    idle();
    return router->currentScreen()->findChild<GestionNotesScreen*>();
  }

  // The controller the opened pages work with. Tests that go through openList read this one, not
  // the fixture's member, which was built separately.
  std::shared_ptr<NotesController> pageController() {
    return ServiceLocator::instance().find<NotesController>();
  }

  // Looks the row up by id at the time of the call, because rows move when notes are added or
  // deleted.
  QModelIndex indexOf(GestionNotesScreen* screen, std::int64_t id) {
    return screen->model()->index(screen->model()->rowOfId(id), 0);
  }
  // Clicks the action named `action` of the card of note `id`.
  void clickCard(GestionNotesScreen* screen, std::int64_t id, const char* action) {
    // A failed ASSERT returns from this helper alone; the calling test goes on, so it must still
    // check what the click should have brought about.
    ASSERT_TRUE(test::clickCardAction(screen->list(), indexOf(screen, id), action));
  }

  // Text that comes from an input method, as accents and emoji do.
  static void commit(QWidget* editor, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent delivers the event at once, so the text is in the editor when this returns.
    QCoreApplication::sendEvent(editor, &event);
  }

  // Writes the window as it looks now to a PNG. Settling and repainting come first so that the
  // picture has the latest layout. The test checks that the file could be saved; the picture is
  // not compared with another.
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
    // The page area is given the window's new rectangle by hand, then settled, so geometry read
    // afterwards belongs to the new size.
    pages->setGeometry(window->rect());
    test::settle();
  }
};

TEST_F(NotesScreensTest, TypingThenSavingStoresWhatIsOnScreen) {
  resize({1000, 700});
  GestionNotesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  NotesCardAdd* pane = screen->sideForm();
  ASSERT_NE(pane, nullptr);
  QTextEdit* editor = pane->editor();
  editor->setFocus();
  QTest::keyClicks(editor, QStringLiteral("Acheter "));
  QTest::mouseClick(pane->toolButton(QStringLiteral("bold")), Qt::LeftButton);
  QTest::keyClicks(editor, QStringLiteral("wax"));
  // Shift+Return breaks the line inside the same paragraph. It is pressed while bold is still on,
  // yet the expected text below has the break as a plain "\n" at the head of the unformatted
  // insert, and the list format on the closing "\n" alone.
  QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
  QTest::mouseClick(pane->toolButton(QStringLiteral("bold")), Qt::LeftButton);
  QTest::mouseClick(pane->toolButton(QStringLiteral("bullet")), Qt::LeftButton);
  QTest::keyClicks(editor, QStringLiteral("Pain "));
  commit(editor, QStringLiteral("é 🍞"));
  EXPECT_TRUE(unsaved_input::holds(screen));
  QTest::mouseClick(pane->saveButton(), Qt::LeftButton);
  idle();

  const auto controller = pageController();
  ASSERT_EQ(controller->notes.size(), 1u);
  EXPECT_EQ(controller->notes[0]->note,
            R"([{"insert":"Acheter "},{"insert":"wax","attributes":{"bold":true}},)"
            R"({"insert":"\nPain é 🍞"},{"insert":"\n","attributes":{"list":"bullet"}}])");
  EXPECT_EQ(controller->notes[0]->userAccountId, kUserId);
  // Stored: the pane starts a new note.
  EXPECT_TRUE(editor->toPlainText().isEmpty());
  EXPECT_FALSE(unsaved_input::holds(screen));
  // Without an id, the next save from this pane is a new note and does not overwrite the one just
  // stored.
  EXPECT_FALSE(pane->record().id);
  EXPECT_EQ(screen->model()->rowCount(), 1);
}

// A note opened and saved again without a change keeps its stored text
// exactly, whatever way it was written; a change keeps what the editor
// cannot show.
TEST_F(NotesScreensTest, NoteSavedWithoutChangeKeepsItsStoredText) {
  // Besides the full example, these are a text with extra spaces and one plain run split over two
  // inserts, one with a color and a font, and one with an embedded image. Writing the document out
  // afresh could change any of them.
  const char* texts[] = {
      kFormatted,
      R"([ {"insert": "a"}, {"insert": "b\n"} ])",
      R"([{"insert":"rouge","attributes":{"color":"#e53935","font":"serif"}},{"insert":"\n"}])",
      R"([{"insert":{"image":"https://example.org/p.png"}},{"insert":"\n"}])",
  };
  for (const char* text : texts) {
    Notes note = storeNote(101, kUserId, {}, text);
    // The observable is set before the editor is built on it, so the editor opens on this note.
    // The empty callback is enough because the test reads noteToSave and does not save.
    controller->editedNotes.set(note);
    NotesCardAdd editor(controller.get(), controller->editedNotes, {});
    EXPECT_EQ(editor.noteToSave().note, text);
    // Opened, nothing typed yet.
    unsaved_input::markForm(&editor);
    EXPECT_FALSE(unsaved_input::holds(&editor)) << text;
  }

  Notes red = storeNote(102, kUserId, {}, texts[2]);
  controller->editedNotes.set(red);
  NotesCardAdd editor(controller.get(), controller->editedNotes, {});
  // At the end of "rouge" the typed " fin" takes over the color and font there, which is why the
  // result is a single insert "rouge fin" followed by the untouched line break.
  editor.editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor.editor(), QStringLiteral(" fin"));
  EXPECT_EQ(editor.noteToSave().note,
            R"([{"insert":"rouge fin","attributes":{"color":"#e53935","font":"serif"}},)"
            R"({"insert":"\n"}])");

  // A stored text that cannot be read: the editor starts empty and a save
  // writes the new document.
  Notes unreadable = storeNote(103, kUserId, {}, "pas une note");
  controller->editedNotes.set(unreadable);
  NotesCardAdd empty(controller.get(), controller->editedNotes, {});
  EXPECT_TRUE(empty.editor()->toPlainText().isEmpty());
  // An empty document is still written with its closing line break, not as an empty list.
  EXPECT_EQ(empty.noteToSave().note, R"([{"insert":"\n"}])");
}

TEST_F(NotesScreensTest, SharingKeepsBothListsSideBySide) {
  // Stored with an older copy of Binta (another phone number).
  Notes note = storeNote(101, kUserId, {2}, kFormatted);
  controller->editedNotes.set(note);
  NotesCardAdd editor(controller.get(), controller->editedNotes, {});
  // Run to its end before the lambda below searches editor.users().
  test::runTask(editor.loadUsers());
  const auto user = [&](std::int64_t id) {
    for (const UserAccount& u : editor.users()) {
      if (u.id == id) return u;
    }
    // Marks the test as failed without stopping it; the empty account is there so the lambda has
    // something to return.
    ADD_FAILURE() << "no user " << id;
    return UserAccount{};
  };
  // Sets the state that holds compares with, so choices made from here on count as the user's
  // input.
  unsaved_input::markForm(&editor);
  EXPECT_FALSE(unsaved_input::holds(&editor));
  editor.choose(user(2));
  EXPECT_FALSE(unsaved_input::holds(&editor)) << "shared with Binta already";
  editor.choose(user(3));
  // Shared with one more, nothing typed: the form holds the user's input.
  EXPECT_TRUE(unsaved_input::holds(&editor));
  // Choosing the same person twice adds one entry: the list below holds 3 once.
  editor.choose(user(3));
  editor.choose(user(kUserId));  // oneself too
  const auto ids = [&] { return *editor.record().userAccountIdsList; };
  const auto names = [&] {
    std::vector<std::string> n;
    for (const auto& u : *editor.record().userAccountList) n.push_back(u->firstName.value_or(""));
    return n;
  };
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, 3, kUserId}));
  // "X" is the copy stored with the note. Choosing the record named Binta did not replace it,
  // while the newly added people carry the names from their user records.
  EXPECT_EQ(names(), (std::vector<std::string>{"X", "Chloé", "Awa"}));

  // The argument is a position, not a user id. Position 1 of {2, 3, kUserId} drops user 3, then
  // position 0 drops user 2, and the list of names loses the same places.
  editor.removeChosen(1);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, kUserId}));
  EXPECT_EQ(names(), (std::vector<std::string>{"X", "Awa"}));
  editor.removeChosen(0);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{kUserId}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Awa"}));
  // The note in the controller's hands is not changed by the editor.
  EXPECT_EQ(*controller->editedNotes().userAccountIdsList, (std::vector<std::int64_t>{2}));
  // A note the code hands it (the fresh one after a save) holds nothing.
  controller->editedNotes.update([](Notes& n) { n = Notes{}; });
  EXPECT_FALSE(unsaved_input::holds(&editor));
}

TEST_F(NotesScreensTest, AddingACollaboratorKeepsTheTypedText) {
  resize({1000, 700});
  GestionNotesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  NotesCardAdd* pane = screen->sideForm();
  QTest::keyClicks(pane->editor(), QStringLiteral("Brouillon"));
  // An account without an id stands for adding somebody new: the pane opens the employer form
  // instead of sharing the note.
  pane->choose(UserAccount{});
  idle();
  EXPECT_EQ(router->currentRoute(), "/employers/create");
  UserAccount dan{.id = 4, .structureId = kStructureId, .firstName = "Dan"};
  // Stored directly, in place of filling in the form. The pane has to pick up user 4 after the
  // return, as the test does not call loadUsers itself.
  db->collection<UserAccount>().put(dan);
  router->back();
  idle();
  EXPECT_EQ(pane->editor()->toPlainText(), QStringLiteral("Brouillon"));
  const auto& users = pane->users();
  EXPECT_TRUE(std::any_of(users.begin(), users.end(), [](const UserAccount& u) { return u.id == 4; }));
}

TEST_F(NotesScreensTest, RoleWithoutTheFormSeesTheBrokenLink) {
  // The role changes before the editor is built, so the editor is created for a role that may not
  // use the form.
  signIn(UserRole::COMPTABLE);
  bool saved = false;
  NotesCardAdd editor(controller.get(), controller->paneNotes, [&](const Notes&) { saved = true; });
  EXPECT_TRUE(editor.showsBrokenLink());
  // Calling save directly shows that the callback stays unused even when no button is involved.
  editor.save();
  EXPECT_FALSE(saved);
}

TEST_F(NotesScreensTest, OnlyTheAuthorDeletesAndIsAskedFirst) {
  resize({1000, 700});
  storeNote(101, kUserId, {2}, kFormatted);
  storeNote(102, 2, {kUserId}, R"([{"insert":"De Binta\n"}])");
  GestionNotesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->model()->rowCount(), 2);
  // The cards are painted by the list's delegate and have no button widgets, so the click goes to
  // the viewport at a computed position.
  QWidget* viewport = screen->list()->viewport();

  // Someone else's note has no buttons: a click where "Supprimer" would be does nothing.
  EXPECT_TRUE(screen->cards()->actionNames(screen->list(), indexOf(screen, 102)).isEmpty());
  QTest::mouseClick(
      viewport, Qt::LeftButton, {},
      screen->cards()->deleteButtonRect(screen->list()->visualRect(indexOf(screen, 102))).center());
  // Gives a dialog the time to appear, without which its absence would prove nothing.
  test::settle();
  EXPECT_EQ(window->findChild<ConfirmDialog*>(), nullptr);

  clickCard(screen, 101, "remove");
  test::settle();
  auto* dialog = window->findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(screen->model()->rowCount(), 2);
  // Cancelling must leave both the row and the stored note as they were.
  EXPECT_FALSE(db->collection<Notes>().get(101)->deleteAt);

  clickCard(screen, 101, "remove");
  test::settle();
  // The earlier pointer belongs to the cancelled dialog, so the new one is looked up again.
  dialog = window->findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  idle();
  EXPECT_EQ(screen->model()->rowCount(), 1);
  EXPECT_EQ(screen->model()->rowOfId(102), 0);
  // Deleting sets deleteAt and keeps the record, which is why it can still be read here after its
  // row has gone.
  EXPECT_TRUE(db->collection<Notes>().get(101)->deleteAt);
}

TEST_F(NotesScreensTest, EditOpensTheFormOnThatNote) {
  resize({1000, 700});
  storeNote(101, kUserId, {2}, kFormatted);
  GestionNotesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  clickCard(screen, 101, "edit");
  idle();
  EXPECT_EQ(router->currentRoute(), "/notes/create");
  auto* form = router->currentScreen()->findChild<AddNotesScreen*>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->editor()->editor()->toPlainText().startsWith(QStringLiteral("Commande Mme Ekane")));
  EXPECT_EQ(form->editor()->record().id, 101);
  // Opening a note through the route keeps its text exactly, so saving it unchanged would alter
  // nothing in the formatting.
  EXPECT_EQ(form->editor()->noteToSave().note, kFormatted);
}

// The list shows the controller's notes without a copy, and a card lays its
// note out again when the note changes, also to a text of the same length.
TEST_F(NotesScreensTest, CardsShareTheNotesAndFollowTheirChanges) {
  resize({1000, 700});
  Notes note = storeNote(101, kUserId, {}, R"([{"insert":"un\ndeux\ntrois\n"}])");
  GestionNotesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->model()->rowCount(), 1);
  // Hides the fixture's member of the same name: the addresses compared below belong to the page's
  // controller.
  std::shared_ptr<NotesController> controller = pageController();
  ASSERT_EQ(controller->notesDisplayed.size(), 1u);
  // Compares addresses, not contents: equal but copied notes would fail here.
  EXPECT_EQ(&screen->model()->record<Notes>(0), controller->notesDisplayed[0].get());
  EXPECT_EQ(controller->notesDisplayed[0].get(), controller->notes[0].get());
  const auto height = [&] {
    return screen->cards()->sizeHint(QStyleOptionViewItem{}, indexOf(screen, 101)).height();
  };
  const int threeLines = height();

  const std::string oneLine = R"([{"insert":"un  deux  trois\n"}])";
  // Each "\n" in the raw string is two characters, a backslash and an n, so two spaces in its
  // place keep the length equal. A card that noticed changes by length alone would keep its
  // three-line height.
  ASSERT_EQ(oneLine.size(), note.note->size());
  note.note = oneLine;
  note.updateAt = note.updateAt->addSeconds(60);
  db->collection<Notes>().put(note);
  idle();
  ASSERT_EQ(screen->model()->rowCount(), 1);
  EXPECT_EQ(screen->model()->record<Notes>(0).note, oneLine);
  EXPECT_LT(height(), threeLines);
  // The sharing must survive the update too, when the store's report brings in a changed note.
  EXPECT_EQ(&screen->model()->record<Notes>(0), controller->notes[0].get());
}

// A card shows a note's first 10,000 characters, then "…"; a note of that
// length or less (its closing line break aside) shows whole.
TEST_F(NotesScreensTest, ACardShowsTheStartOfAHugeNote) {
  const auto repeated = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  const QString e = QStringLiteral("é");
  // The limit counts characters, not bytes: "é" takes two bytes in UTF-8, yet 10,000 of them show
  // whole. With two closing breaks just one is set aside, so the other passes the limit and "…"
  // appears. In the bullet case "ab" and its break make 3 characters, so 3,333 lines give 9,999
  // and the "a" of the next line is the 10,000th.
  const struct {
    std::string stored;
    QString shown;
  } cases[] = {
      {R"([{"insert":"Bonjour "},{"insert":"Binta","attributes":{"bold":true}},{"insert":"\n"}])",
       QStringLiteral("Bonjour Binta")},
      {R"([{"insert":")" + repeated("é", 9999) + R"(\n"}])", e.repeated(9999)},
      {R"([{"insert":")" + repeated("é", 200'000) + R"(\n"}])", e.repeated(10000) + "…"},
      // 10,000 characters and the closing line break, in one piece or two: whole.
      {R"([{"insert":")" + repeated("é", 10000) + R"(\n"}])", e.repeated(10000)},
      {R"([{"insert":")" + repeated("é", 10000) + R"("},{"insert":"\n","attributes":{"bold":true}}])",
       e.repeated(10000)},
      {R"([{"insert":")" + repeated("é", 10000) + R"(\n\n"}])", e.repeated(10000) + "…"},
      {"[" + repeated(R"({"insert":"ab"},{"insert":"\n","attributes":{"list":"bullet"}},)", 5'000) +
           R"({"insert":"fin\n"}])",
       (QStringLiteral("ab\n").repeated(3333) + "a…")},
  };
  for (const auto& c : cases) {
    const auto doc = NotesCard::documentOf(c.stored);
    // The message prints the first 80 bytes alone, since the longest case holds about 400,000.
    EXPECT_EQ(doc->toPlainText(), c.shown) << c.stored.substr(0, 80);
  }
}

TEST_F(NotesScreensTest, Screenshots) {
  storeNote(101, kUserId, {2, 3}, kFormatted);
  storeNote(102, 2, {kUserId}, R"([{"insert":"Penser au "},{"insert":"loyer","attributes":{"bold":true}},{"insert":" du mois\n"}])");
  storeNote(103, kUserId, {}, "illisible");

  resize({851, 650});
  GestionNotesScreen* screen = openList();
  ASSERT_NE(screen, nullptr);
  QTextEdit* pane = screen->sideForm()->editor();
  // Loaded straight into the document so that the picture shows a filled editor beside the list.
  delta::loadDocument(kFormatted, *pane->document());
  shoot("gestion_notes-list-desktop");
  // The list shows whole; the editor beside it scrolls down, never sideways.
  NotesCardAdd* editorPane = screen->sideForm();
  // Singles out the widgets inside the editor pane, which may lie below the visible part and are
  // measured apart in the loop below.
  const auto inPane = [editorPane](const QWidget* w) { return editorPane->isAncestorOf(w); };
  EXPECT_EQ(test::joined(test::cutControls(screen, inPane)), "");
  const QWidget* paneView = editorPane->parentWidget()->parentWidget();
  for (const QWidget* w : editorPane->findChildren<QWidget*>()) {
    // Hidden or empty widgets take no place on screen, so they are left out.
    if (!w->isVisibleTo(editorPane) || w->size().isEmpty()) continue;
    // Positions are converted to the widget two levels above the pane, so the right edges compare
    // with its width. Bottom edges are not compared, as scrolling down is allowed.
    const QRect r(w->mapTo(paneView, QPoint(0, 0)), w->size());
    EXPECT_LE(r.right(), paneView->width()) << test::describe(w);
    EXPECT_EQ(test::overflow(w), "");
  }

  clickCard(screen, 101, "edit");
  idle();
  shoot("gestion_notes-editor-desktop");

  // Set before the page is opened again, so that the new page is built for a phone.
  ScopedPlatformKind phone(PlatformKind::phone);
  resize({390, 800});
  // Opening the list again replaces the desktop page, so the pointers taken from it (pane,
  // editorPane, paneView) must not be used from here on.
  screen = openList();
  ASSERT_NE(screen, nullptr);
  shoot("gestion_notes-list-phone");
  EXPECT_EQ(test::joined(test::cutControls(router->currentScreen())), "");
  clickCard(screen, 101, "edit");
  idle();
  shoot("gestion_notes-editor-phone");
  // The phone editor is checked as a whole screen, with no pane left out.
  EXPECT_EQ(test::joined(test::cutControls(router->currentScreen())), "");
}

}  // namespace
}  // namespace zelvora
