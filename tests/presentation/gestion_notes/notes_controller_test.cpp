#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/record/record_ops.h"
#include "presentation/core/custom_toast.h"
#include "presentation/gestion_notes/notes_fixture.h"
#include "presentation/gestion_notes/widgets/notes_card_add.h"
#include "support/pull_count.h"

namespace zelvora {
namespace {

constexpr const char* kBonjour = R"([{"insert":"Bonjour "},{"insert":"Binta","attributes":{"bold":true}},{"insert":"\n"}])";
constexpr const char* kListe =
    R"([{"insert":"Tissu wax"},{"insert":"\n","attributes":{"list":"bullet"}}])";

class NotesControllerTest : public test::NotesFixture {};

TEST_F(NotesControllerTest, ListShowsNotesWrittenByOrSharedWithTheUserOnly) {
  storeNote(101, kUserId, {}, kBonjour);    // mine
  storeNote(102, 2, {kUserId, 3}, kListe);  // shared with me
  storeNote(103, 2, {3}, kListe);           // neither, though I am a manager
  storeNote(104, 3, {}, kBonjour);          // neither
  test::runTask(controller->getAllNotes());
  std::vector<std::int64_t> ids = displayedIds();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{101, 102}));
  EXPECT_EQ(controller->notes.size(), 2u);
}

// Reloads that overlap (the page's first load and a save, or the frame's
// sync) each replace the list: no note shows twice, also when the pull
// brings the notes stored here back from the backend.
TEST_F(NotesControllerTest, OverlappingReloadsAfterAPullShowEachNoteOnce) {
  const Notes mine = storeNote(101, kUserId, {}, kBonjour);
  storeNote(102, 2, {kUserId}, kListe);
  backend.putRecord("notes", record::toJson(mine));
  auto first = controller->getAllNotes();
  auto second = controller->getAllNotes();
  auto third = controller->onReady();
  test::runTask(std::move(first));
  test::runTask(std::move(second));
  test::runTask(std::move(third));
  idle();
  const std::vector<std::int64_t> ids = displayedIds();
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(controller->notes.size(), 2u);
  EXPECT_FALSE(backend.requestsTo("/api/sync/notes").empty());
}

TEST_F(NotesControllerTest, SearchLooksInTheTextAReaderSees) {
  storeNote(101, kUserId, {}, kBonjour);
  storeNote(102, 2, {kUserId}, kListe);
  storeNote(103, kUserId, {}, "pas du JSON insert");
  test::runTask(controller->getAllNotes());
  const struct {
    const char* search;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"insert", {}},           // the stored form's key matches nothing
      {"attributes", {}},
      {"bold", {}},
      {"bonjour BINTA", {101}},  // across a change of format, ignoring case
      {"wax", {102}},
      {"o", {101}},
      {"", {103, 102, 101}},
  };
  for (const auto& c : cases) {
    controller->searchNotes(QString::fromUtf8(c.search));
    std::vector<std::int64_t> ids = displayedIds();
    std::vector<std::int64_t> want = c.ids;
    std::sort(ids.begin(), ids.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want) << c.search;
  }
}

// Long notes (whose lowered text the search does not keep) are searched to
// their end, ignoring case, as short ones are.
TEST_F(NotesControllerTest, SearchFindsTextDeepInALongNote) {
  const std::string filler(std::size_t{200} << 10, 'x');
  storeNote(101, kUserId, {}, R"([{"insert":")" + filler + R"( Facture ÉTÉ"},{"insert":"\n"}])");
  storeNote(102, kUserId, {}, R"([{"insert":")" + filler + R"(\n"}])");
  storeNote(103, kUserId, {}, kBonjour);
  test::runTask(controller->getAllNotes());
  const struct {
    const char* search;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"facture été", {101}},
      {"xX", {101, 102}},
      {"binta", {103}},
      {"insert", {}},
      {"été!", {}},
  };
  for (const auto& c : cases) {
    controller->searchNotes(QString::fromUtf8(c.search));
    std::vector<std::int64_t> ids = displayedIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.ids) << c.search;
  }
}

TEST_F(NotesControllerTest, SaveStoresThenNotifiesEachSharedUserWithTheNoteText) {
  Notes note = NotesController::freshNote();
  note.note = kBonjour;
  note.userAccountIdsList = std::make_shared<std::vector<std::int64_t>>(
      std::vector<std::int64_t>{2, 3, kUserId});
  test::runTask(controller->addNewNotes(note, false));
  // The push's answer is stored too (createAt to the millisecond); the list follows it.
  idle();

  ASSERT_EQ(controller->notes.size(), 1u);
  const Notes stored = *controller->notes[0];
  EXPECT_GT(stored.id.value_or(0), 0);
  EXPECT_EQ(stored.structureId, kStructureId);
  EXPECT_EQ(stored.note, kBonjour);
  std::vector<NotificationMessage> sent = notifications();
  ASSERT_EQ(sent.size(), 3u);
  std::set<std::int64_t> receivers;
  for (const NotificationMessage& m : sent) {
    receivers.insert(m.userId.value_or(0));
    EXPECT_EQ(m.subtitle, "Bonjour Binta");
    EXPECT_EQ(m.title, "Awa a partage une note avec vous");
    EXPECT_EQ(m.route, "/notes");
    EXPECT_EQ(m.senderId, kUserId);
  }
  EXPECT_EQ(receivers, (std::set<std::int64_t>{2, 3, kUserId}));

  // Saved again unchanged: everyone is told again, and it is still one note.
  test::runTask(controller->addNewNotes(stored, false));
  EXPECT_EQ(notifications().size(), 6u);
  EXPECT_EQ(controller->notes.size(), 1u);
  EXPECT_EQ(controller->notes[0]->createAt, stored.createAt);

  // Shared with nobody: nobody is told.
  Notes alone = NotesController::freshNote();
  alone.note = kListe;
  test::runTask(controller->addNewNotes(alone, false));
  EXPECT_EQ(notifications().size(), 6u);
  EXPECT_EQ(controller->notes.size(), 2u);
}

// A save and a deletion read nothing again: the lists follow the store's
// reports, the push's answer included, and an edit keeps createAt.
TEST_F(NotesControllerTest, SaveAndDeleteFollowTheStoreWithoutAPull) {
  test::runTask(controller->getAllNotes());
  idle();
  backend.clearJournal();
  Notes note = NotesController::freshNote();
  note.note = kBonjour;
  test::runTask(controller->addNewNotes(note, false));
  ASSERT_EQ(controller->notes.size(), 1u);
  const std::int64_t id = controller->notes[0]->id.value_or(0);
  idle();
  Notes edited = *controller->notes[0];
  edited.note = kListe;
  test::runTask(controller->addNewNotes(edited, false));
  idle();
  ASSERT_EQ(controller->notes.size(), 1u);
  EXPECT_EQ(controller->notes[0]->note, kListe);
  ASSERT_TRUE(db->collection<Notes>().get(id));
  EXPECT_EQ(controller->notes[0]->createAt, db->collection<Notes>().get(id)->createAt);
  EXPECT_EQ(controller->notes[0]->createAt, edited.createAt);
  test::runTask(controller->deletedNotes(*controller->notes[0]));
  idle();
  EXPECT_TRUE(controller->notes.empty());
  EXPECT_EQ(test::pullsOf(backend, "notes"), 0);
}

TEST_F(NotesControllerTest, SaveResetsBothEditorsToAFreshNote) {
  Notes edited = storeNote(101, kUserId, {2}, kBonjour);
  controller->editedNotes.set(edited);
  int paneChanges = 0;
  QObject::connect(&controller->paneNotes, &ObservableBase::changed, [&] { ++paneChanges; });
  test::runTask(controller->addNewNotes(edited));
  EXPECT_FALSE(controller->editedNotes().id);
  EXPECT_FALSE(controller->editedNotes().note);
  EXPECT_EQ(controller->paneNotes().userAccountId, kUserId);
  EXPECT_EQ(paneChanges, 1);  // the pane starts again even though it held a fresh note
}

// A store that fails tells the user, and nobody else: no notification for
// a note that is not there.
class FailingNotesRepository : public NotesRepository {
 public:
  QCoro::Task<> sync(std::int64_t) override { co_return; }
  QCoro::Task<std::vector<Notes>> findAllNotes() override { co_return std::vector<Notes>{}; }

 protected:
  QCoro::Task<std::int64_t> insert(Notes&) override { co_return 0; }
  QCoro::Task<std::int64_t> update(Notes&) override { co_return 0; }
  QCoro::Task<bool> remove(Notes&) override { co_return false; }
};

TEST_F(NotesControllerTest, FailedStoreNotifiesNobodyAndKeepsTheEditors) {
  ServiceLocator::instance().remove<NotesRepository>();
  ServiceLocator::instance().put<NotesRepository>(std::make_shared<FailingNotesRepository>());
  controller = std::make_shared<NotesController>(std::make_shared<NotesServices>(),
                                                 std::make_shared<UserAccountServices>());
  Notes note = NotesController::freshNote();
  note.note = kBonjour;
  note.userAccountIdsList =
      std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{2, 3});
  controller->editedNotes.set(note);
  NotesCardAdd editor(controller.get(), controller->editedNotes, [this](const Notes& n) {
    test::runTask(controller->addNewNotes(n));
  });
  editor.editor()->moveCursor(QTextCursor::End);
  editor.editor()->insertPlainText(QStringLiteral(" encore"));
  editor.save();
  EXPECT_TRUE(notifications().empty());
  EXPECT_TRUE(CustomToast::errorToastOpen());
  // The text on screen is still there to be saved again.
  EXPECT_EQ(editor.editor()->toPlainText(), QStringLiteral("Bonjour Binta encore"));
  EXPECT_EQ(controller->editedNotes().note, kBonjour);
  ServiceLocator::instance().remove<NotesRepository>();
}

TEST_F(NotesControllerTest, DeleteHidesTheNoteAndKeepsItStored) {
  const Notes note = storeNote(101, kUserId, {}, kBonjour);
  storeNote(102, kUserId, {}, kListe);
  test::runTask(controller->getAllNotes());
  const bool flag = controller->refreshFlag();
  test::runTask(controller->deletedNotes(note));
  EXPECT_EQ(displayedIds(), (std::vector<std::int64_t>{102}));
  EXPECT_NE(controller->refreshFlag(), flag);
  const auto stored = db->collection<Notes>().get(101);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->deleteAt);
}

}  // namespace
}  // namespace zelvora
