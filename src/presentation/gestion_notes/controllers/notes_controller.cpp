/*
 * Keeps the notes the current user may see, filters them by a search, and saves, shares and
 * deletes them. Lists from a full read, a store report or a deletion all pass through setNotes,
 * which checks visibility, drops repeated ids, prepares the search texts and applies the search in
 * force again. Notes are held as shared pointers to const records, so the full list and the
 * displayed one share them without copying. A save does not touch the lists itself: they change
 * when the store reports it.
 */
#include "presentation/gestion_notes/controllers/notes_controller.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "core/clock.h"
#include "core/log.h"
#include "core/service_locator.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "platform/rich_text/delta_document.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/save_flow.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/core/show_matching.h"

namespace zelvora {
namespace {

// "getAllNotes" and the notes' text forms, one note at a time.
void logNotes(const std::vector<NotesController::SharedNote>& notes) {
  logLineInParts([&notes](const auto& write) {
    write("getAllNotes [");
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (i > 0) write(", ");
      writeConsoleText(*notes[i], [&write](std::string_view part) { write(part); });
    }
    write("]");
  });
}

// Notes of a stored text up to this size keep their search text (lowered
// UTF-16, about twice the text); longer ones are lowered again at each search.
constexpr std::size_t kKeptSearchText = std::size_t{64} << 10;

// The note's text as a reader sees it, in lower case.
QString searchTextOf(const Notes& note) {
  // A note without text gives an empty view, hence an empty search text.
  return QString::fromStdString(delta::plainText(note.note ? *note.note : std::string_view{}))
      .toLower();
}

std::vector<NotesController::SharedNote> shared(std::vector<Notes> notes) {
  std::vector<NotesController::SharedNote> all;
  all.reserve(notes.size());
  for (Notes& n : notes) all.push_back(std::make_shared<const Notes>(std::move(n)));
  return all;
}

// Ids 3 and 8 give "[3, 8]"; an empty list gives "[]".
std::string idsText(const std::vector<std::int64_t>& ids) {
  std::string text = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(ids[i]);
  }
  return text + "]";
}

void notifyThroughMenu(std::string route, std::string subtitle, std::string title,
                       std::int64_t userId) {
  ServiceLocator& locator = ServiceLocator::instance();
  // Without a registered MenuController the notification is dropped silently, so a note can be
  // saved where no menu exists.
  if (!locator.isRegistered<MenuController>()) return;
  locator.find<MenuController>()->createNotification(std::move(route), std::move(subtitle),
                                                     std::move(title), userId);
}

}  // namespace

NotesController::NotesController(std::shared_ptr<NotesServices> notes,
                                 std::shared_ptr<UserAccountServices> users, QObject* parent)
    : PageController(parent),
      notesServices(std::move(notes)),
      userAccountServices(std::move(users)),
      editedNotes(freshNote()),
      paneNotes(freshNote()),
      notify_(notifyThroughMenu) {
  // Notes written or shared elsewhere (or pulled) join, newest change first;
  // the search stays. The notes the report does not name stay shared.
  StoreChanges::follow(this, [this](const StoreReport& changes) {
    if (!changes.touches(Notes::kClassName) || !notesServices) return;
    const std::shared_ptr<NotesServices> data = notesServices;
    // `this->` is needed: the constructor's parameter `notes`, already moved from, hides the
    // member.
    std::vector<SharedNote> all = this->notes.items();
    if (changes.wasCleared(Notes::kClassName)) all.clear();
    const auto& ids = changes.idsOf(Notes::kClassName);
    // Named notes are taken out first and come back only if the store still returns them live. A
    // deleted note thus disappears, and a changed one is replaced instead of shown twice.
    std::erase_if(all, [&ids](const SharedNote& n) { return n->id && ids.contains(*n->id); });
    const std::function<std::vector<Notes>(const std::vector<std::int64_t>&)> read =
        [data](const auto& some) { return data->notes->storedRecords(some); };
    readChangedInChunks<Notes>(changes, read, [&all](std::vector<Notes> records, const auto&) {
      for (Notes& n : records) {
        if (n.id && liveInStructure(n)) all.push_back(std::make_shared<const Notes>(std::move(n)));
      }
    });
    // A note without updateAt counts as 0 and goes last: times 300, none and 500 are ordered 500,
    // 300, none. The sort is stable, so notes with equal times keep their relative order between
    // reports.
    std::stable_sort(all.begin(), all.end(), [](const SharedNote& a, const SharedNote& b) {
      const auto at = [](const Notes& n) {
        return n.updateAt ? n.updateAt->microsecondsSinceEpoch() : std::int64_t{0};
      };
      return at(*a) > at(*b);
    });
    setNotes(std::move(all));
    refresh();
  });
}

// A blank note owned by the current user. The account is turned into its embedded form through its
// map; currentUser must be set, as it is dereferenced unchecked, already when the controller is
// constructed.
Notes NotesController::freshNote() {
  const UserAccount& me = *SessionState::shared()->currentUser;
  Notes note;
  note.userAccountId = me.id;
  note.userAccount =
      std::make_shared<UserAccountEmbedded>(record::fromMap<UserAccountEmbedded>(record::toMap(me)));
  return note;
}

// A note is visible to its owner and to the users in its share list. With owner 4 and list {7, 9},
// users 4, 7 and 9 see it and user 5 does not; without a list only the owner does.
bool NotesController::isVisible(const Notes& note, std::int64_t userId) {
  if (note.userAccountId == userId) return true;
  if (!note.userAccountIdsList) return false;
  const auto& ids = *note.userAccountIdsList;
  return std::find(ids.begin(), ids.end(), userId) != ids.end();
}

QCoro::Task<> NotesController::onReady() { co_await getAllNotes(); }

QCoro::Task<> NotesController::getAllNotes() {
  QPointer<NotesController> self(this);
  FetchAll<Notes> fetch = [data = notesServices] { return data->findAllNotes(); };
  std::vector<Notes> found = co_await fetchRecords(std::move(fetch), "getAllNotes");
  // The controller may have been destroyed during the read; no member may be touched before this
  // check.
  if (!self) co_return;
  setNotes(shared(std::move(found)));
  logNotes(notes.items());
}

QCoro::Task<> NotesController::addNewNotes(Notes note, bool saveAndBack) {
  // The insert callback holds the services itself, so the store call does not depend on the
  // controller's member.
  const std::shared_ptr<NotesServices> data = notesServices;
  // An edit keeps its createAt (the store gives it back).
  Notes copy = record::copyWith(
      note, record::with<&Notes::structureId>(SessionState::shared()->currentStructure->id));
  SaveSteps<Notes> steps{
      .insert = [data](Notes& n) { return data->insertNotes(n); },
      .stored = [this](const Notes& n) { tellShared(n); },
      .reset =
          [this] {
            // The two forms' notes are reset inside their observables, which stay the same
            // objects, so whoever follows them remains connected.
            editedNotes.update([](Notes& n) { n = freshNote(); });
            paneNotes.update([](Notes& n) { n = freshNote(); });
          },
      .back = saveAndBack,
      .what = "addNewNotes"};
  QPointer<NotesController> self(this);
  const std::int64_t id = co_await saveRecord(this, std::move(copy), std::move(steps));
  // The lists follow the store's report of the save (and of the push's answer).
  if (self && id > 0) co_await storeReported();
}

// Sends one notification to each id in the share list, and none when the list is absent or empty.
// The local `shared` hides the helper function of that name here.
void NotesController::tellShared(const Notes& stored) {
  const std::vector<std::int64_t> shared =
      stored.userAccountIdsList ? *stored.userAccountIdsList : std::vector<std::int64_t>{};
  logLine("userAccountIdsList " + idsText(shared));
  // What the receiver reads is the note's text, not its stored form.
  const std::string subtitle = delta::plainText(stored.note ? *stored.note : std::string_view{});
  const std::string title =
      (stored.userAccount ? stored.userAccount->firstName.value_or("") : std::string{}) +
      " a partage une note avec vous";
  for (const std::int64_t userId : shared) {
    // notify_ is a replaceable callback, notifyThroughMenu by default; when it is empty the
    // notification is skipped.
    if (notify_) notify_("/notes", subtitle, title, userId);
  }
}

void NotesController::setNotes(std::vector<SharedNote> found) {
  // Replaced as a whole: reloads that overlap never add their notes to each
  // other's, and an id shows once.
  const std::int64_t me = SessionState::shared()->currentUser->id.value_or(0);
  std::vector<SharedNote> visible;
  std::unordered_set<std::int64_t> seen;
  std::unordered_map<std::int64_t, QString> texts;
  for (SharedNote& note : found) {
    if (!isVisible(*note, me)) continue;
    // The first note with a given id wins, so the order of `found` matters; notes without an id
    // are not compared.
    if (note->id && !seen.insert(*note->id).second) continue;
    // The limit is 64 << 10 = 65536 bytes of stored text: a note of exactly that size keeps its
    // lowered text, one byte more and searchNotes computes it on demand.
    if (!note->note || note->note->size() <= kKeptSearchText) {
      texts[note->id.value_or(0)] = searchTextOf(*note);
    }
    // The move empties `note`, so it has to stay after the id and text have been read.
    visible.push_back(std::move(note));
  }
  // Replaced before searchNotes runs below, which would otherwise match the new notes against the
  // texts of the previous list.
  searchText_ = std::move(texts);
  notes.assignAll(visible);
  // The search in force stays, as its field shows it.
  if (searchInForce_.isEmpty()) {
    notesDisplayed.assignAll(std::move(visible));
  } else {
    searchNotes(searchInForce_);
  }
}

// A failed deletion is logged, and the note is still taken out of the list shown.
QCoro::Task<> NotesController::deletedNotes(Notes note) {
  QPointer<NotesController> self(this);
  try {
    co_await notesServices->deleteNotes(note);
  } catch (const std::exception& e) {
    logError(std::string("deletedNotes: ") + e.what());
  }
  if (!self) co_return;
  std::vector<SharedNote> rest = notes.items();
  // Notes without an id are kept, so a `note` that has none removes nothing.
  std::erase_if(rest, [&](const SharedNote& n) { return n->id && n->id == note.id; });
  setNotes(std::move(rest));
  // Checked again because setNotes updates observables, and what follows them may run before it
  // returns.
  if (!self) co_return;
  refreshApp();
}

void NotesController::searchNotes(const QString& text) {
  // Remembered so that setNotes can repeat the search on a new list. It passes this very member as
  // `text`, and assigning a QString to itself is harmless.
  searchInForce_ = text;
  showMatching(notesDisplayed, notes, text, [this](const SharedNote& note, const QString& needle) {
    const auto it = searchText_.find(note->id.value_or(0));
    // The comparison is case-sensitive and the texts are lower case, so `needle` has to be lower
    // case too. A note missing from the map, such as one over the size limit, is lowered for this
    // search only.
    if (it != searchText_.end()) return it->second.contains(needle);
    return searchTextOf(*note).contains(needle);
  });
}

// A failure is logged and gives an empty list, which the caller cannot tell from having no users.
QCoro::Task<std::vector<UserAccount>> NotesController::getAllUser() {
  try {
    co_return co_await userAccountServices->getAllUser();
  } catch (const std::exception& e) {
    logError(std::string("getAllUser: ") + e.what());
  }
  co_return std::vector<UserAccount>{};
}

}  // namespace zelvora
