#pragma once

#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/observable.h"
#include "domain/models/notes.h"
#include "domain/models/user_account.h"

class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace zelvora {

class NotesController;
class XButton;

// The note editor: a formatting toolbar over the rich text, the picker that
// shares the note with collaborators, and "Enregistre". It edits the note
// `source` holds, and starts again from it whenever `source` changes (a
// fresh note after a save). What is on screen when "Enregistre" is pressed is
// what is stored; a note opened and saved without a change keeps its stored
// text byte for byte. Roles that may not open "/notes/create" see the
// broken-link view instead.
class NotesCardAdd : public QWidget {
  Q_OBJECT

 public:
  // Called with the note to store on "Enregistre".
  using OnSave = std::function<void(const Notes&)>;

  NotesCardAdd(NotesController* controller, Observable<Notes>& source, OnSave onSave,
               QWidget* parent = nullptr);

  const Notes& record() const { return record_; }
  const std::vector<UserAccount>& users() const { return users_; }
  QTextEdit* editor() const { return editor_; }
  QWidget* toolbar() const;
  QToolButton* toolButton(const QString& name) const;
  QWidget* sharePicker() const { return picker_; }
  QWidget* chosenUsers() const { return chosen_; }
  XButton* saveButton() const;
  bool showsBrokenLink() const;

  // The note as "Enregistre" stores it.
  Notes noteToSave() const;
  // "Enregistre".
  void save();
  // Loads the structure's accounts for the picker.
  QCoro::Task<> loadUsers();
  // An entry of the picker: the add entry (no id) opens the collaborator
  // form and reloads the accounts when it closes; an account is shared once.
  void choose(const UserAccount& account);
  // The close icon of the chosen user at `row`.
  void removeChosen(std::size_t row);
  // Opens the picker's menu.
  void openPicker();

 private:
  void load(const Notes& note);
  void updateGate();
  QWidget* buildToolbar();
  void rebuildChosen();
  void updateToolbar();
  void toggleInline(const QString& name);
  void askLink();

  QPointer<NotesController> controller_;
  OnSave onSave_;
  Notes record_;
  // The stored text the document was read from, while it reads.
  std::optional<std::string> original_;
  Json loaded_;
  std::vector<UserAccount> users_;

  QStackedLayout* gate_ = nullptr;
  QTextEdit* editor_ = nullptr;
  // Sharing: the picker's button and the chosen users' rows under it.
  QWidget* picker_ = nullptr;
  QWidget* chosen_ = nullptr;
};

}  // namespace zelvora
