/*
 * Connects the notes list and the note form to their shared controller. Search text and card
 * actions go to the controller, and its observables bring back the rows to show. The list hands a
 * note to the form through `editedNotes`, which has to be set before the route is pushed.
 */
#include "presentation/gestion_notes/gestion_notes_screen.h"

#include <QListView>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/list/shared_record_rows.h"
#include "core/platform.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/form_page.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_notes/controllers/notes_controller.h"
#include "presentation/gestion_notes/widgets/notes_card.h"
#include "presentation/gestion_notes/widgets/notes_card_add.h"

namespace zelvora {
namespace {

// The controller and the note are held by value, because the coroutine outlives the call that
// started it while the dialog waits for an answer.
QCoro::Task<> confirmAndDelete(std::shared_ptr<NotesController> controller, Notes note,
                               QPointer<QWidget> host) {
  ConfirmDialog::Options options{
      .title = QStringLiteral("Supprimer la note"),
      .content = QStringLiteral("Voulez-vous vraiment supprimer cette note ?"),
      .cancelLabel = QStringLiteral("Annuler"),
      .confirmLabel = QStringLiteral("Supprimer")};
  const bool confirmed = co_await ConfirmDialog::ask(host, std::move(options));
  if (!confirmed) co_return;
  // Runs detached: the repaint and the toast below do not wait for the store.
  startDetached(controller->deletedNotes(std::move(note)), "deletedNotes");
  controller->refreshApp();
  AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
}

}  // namespace

GestionNotesScreen::GestionNotesScreen(std::shared_ptr<NotesController> controller, Router* router,
                                       QWidget* parent)
    : ListScreenOf(std::move(controller), router, parent) {
  // The parameter was moved into the base, so the controller is read from `controller_`; the
  // lambdas below use the bare pointer.
  NotesController* c = controller_.get();
  auto* search = new XTextSearch([c](const QString& text) { c->searchNotes(text); }, [] {},
                            QStringLiteral("Rechercher une note"));
  // Stays empty for a role without access, and the page then gets no action for a new note.
  std::function<void()> plus;
  if (Routes::haveRoleAccess("/notes")) {
    plus = [this] {
      // Without this reset the form would open on the note edited last.
      controller_->editedNotes.update([](Notes& n) { n = NotesController::freshNote(); });
      if (router_) router_->push("/notes/create");
    };
  }
  model_ = makeSharedRecordListModel<Notes>(this);
  setPage(new ListPage(c, model_, search, std::move(plus), QStringLiteral("Nouvelle note")),
          QStringLiteral("notesList"), QStringLiteral("addNote"));
  cards_ = new NotesCard([this](const Notes& note) { deleteNote(note); },
                         [this](const Notes& note) { editNote(note); }, this);
  cards_->installOn(list());
  controller_->notesDisplayed.bind(
      this, [this](const ObservableList<NotesController::SharedNote>& shown) {
        model_->setShared(shown.items());
      });
  // The flag's value means nothing; its change repaints the visible cards.
  controller_->refreshFlag.bind(this, [this](bool) { list()->viewport()->update(); });
  if (page()->sidePanel()) {
    // The pane works on `paneNotes`, so "Modifier", which sets `editedNotes`, leaves the text
    // typed here alone. `false` tells the save that there is no page to close.
    page()->setSideForm(new NotesCardAdd(c, c->paneNotes, [c](const Notes& note) {
      startDetached(c->addNewNotes(note, false), "addNewNotes");
    }));
  }
}

void GestionNotesScreen::deleteNote(const Notes& note) {
  // The QPointer turns null if the window goes away before the dialog is asked for.
  startDetached(confirmAndDelete(controller_, note, QPointer<QWidget>(window())), "deleteNote");
}

void GestionNotesScreen::editNote(const Notes& note) {
  controller_->editedNotes.update([&note](Notes& n) { n = note; });
  if (router_) router_->push("/notes/create");
}

AddNotesScreen::AddNotesScreen(std::shared_ptr<NotesController> controller)
    : FormScreen(std::move(controller)) {
  NotesController* c = controller_.get();
  showInFormPage(new NotesCardAdd(c, c->editedNotes,
                                  [c](const Notes& note) {
                                    startDetached(c->addNewNotes(note), "addNewNotes");
                                  }),
                 QStringLiteral("notesFormBox"), {.boxDivisor = 2});
}

}  // namespace zelvora
