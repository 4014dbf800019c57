#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/notes.h"
#include "domain/models/user_account.h"
#include "infrastructure/dal/services/notes_services.h"
#include "infrastructure/dal/services/user_account_services.h"

namespace zelvora {

// The notes pages' controller: the notes the signed-in user wrote or that
// were shared with them, the search over their text, and the notes the two
// editors work on (the form page's and the desktop pane's). The two lists
// share one copy of each note (a note may hold megabytes of text).
class NotesController : public PageController {
  Q_OBJECT

 public:
  using SharedNote = std::shared_ptr<const Notes>;

  // Tells one user that a note was shared with them: the route, the
  // subtitle, the title and the receiver.
  using Notify = std::function<void(std::string route, std::string subtitle, std::string title,
                                    std::int64_t userId)>;

  NotesController(std::shared_ptr<NotesServices> notesServices,
                  std::shared_ptr<UserAccountServices> userAccountServices,
                  QObject* parent = nullptr);

  QCoro::Task<> onReady() override;

  // Reloads `notes` and `notesDisplayed` (all of them; the search is not run again).
  QCoro::Task<> getAllNotes();
  // Stores the note (a new one, or an edited one under its id) through
  // saveRecord; once it is stored, every user it is shared with is notified,
  // both editors start from a fresh note and a toast reports; the lists
  // follow the store's report (the task ends once it is applied). A failed
  // store leaves the editors as they are.
  QCoro::Task<> addNewNotes(Notes note, bool saveAndBack = true);
  // Deletes the note logically; every other note shows.
  QCoro::Task<> deletedNotes(Notes note);
  // The notes whose text as a reader sees it holds `text`, ignoring case;
  // all of them for an empty text.
  void searchNotes(const QString& text);
  void refreshApp() { refreshFlag.set(!refreshFlag.value()); }

  // The structure's user accounts, for the sharing picker.
  QCoro::Task<std::vector<UserAccount>> getAllUser();

  // A note of the signed-in user, empty otherwise.
  static Notes freshNote();
  // The signed-in user wrote the note or it is shared with them.
  static bool isVisible(const Notes& note, std::int64_t userId);

  void setNotify(Notify notify) { notify_ = std::move(notify); }

  const std::shared_ptr<NotesServices> notesServices;
  const std::shared_ptr<UserAccountServices> userAccountServices;

  ObservableList<SharedNote> notes;
  ObservableList<SharedNote> notesDisplayed;
  Observable<bool> refreshFlag{false};
  Observable<Notes> editedNotes;
  Observable<Notes> paneNotes;

 private:
  // Everyone the stored note is shared with is told.
  void tellShared(const Notes& stored);
  // The notes the signed-in user may read, all shown.
  void setNotes(std::vector<SharedNote> found);

  Notify notify_;
  // The search in force (a store report runs it again).
  QString searchInForce_;
  // Each note's text as a reader sees it, in lower case, by id (notes of a
  // long text are lowered again when searched).
  std::unordered_map<std::int64_t, QString> searchText_;
};

}  // namespace zelvora
