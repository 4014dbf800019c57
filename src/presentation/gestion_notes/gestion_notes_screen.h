#pragma once

#include <QWidget>
#include <memory>

#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

namespace zelvora {

class NotesCard;
class NotesCardAdd;
class NotesController;
struct Notes;

// "/notes": a ListPage: the search field and the list of notes; on phones a
// "+" that opens the form page, on desktops the editor of a new note in the
// side panel.
class GestionNotesScreen : public ListScreenOf<NotesController, NotesCard, NotesCardAdd> {
  Q_OBJECT

 public:
  GestionNotesScreen(std::shared_ptr<NotesController> controller, Router* router,
                     QWidget* parent = nullptr);

  // A card's "Supprimer": asks first, then deletes.
  void deleteNote(const Notes& note);
  // A card's "Modifier": the form page on that note.
  void editNote(const Notes& note);
};

// "/notes/create": the editor on the note handed to it; a save closes the page.
class AddNotesScreen : public FormScreen<NotesController, NotesCardAdd> {
  Q_OBJECT

 public:
  explicit AddNotesScreen(std::shared_ptr<NotesController> controller);

  NotesCardAdd* editor() const { return form(); }
};

}  // namespace zelvora
