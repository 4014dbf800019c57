#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QListView;

namespace zelvora {

class ListPage;
class NoDataWidget;
class NotesCard;
class NotesCardAdd;
class NotesController;
class RecordListModel;
class Router;
class XButton;
class XTextSearch;
struct Notes;

// "/notes": a ListPage: the search field and the list of notes; on phones a
// "+" that opens the form page, on desktops the editor of a new note in the
// side panel.
class GestionNotesScreen : public QWidget {
  Q_OBJECT

 public:
  GestionNotesScreen(std::shared_ptr<NotesController> controller, Router* router,
                     QWidget* parent = nullptr);

  XTextSearch* search() const { return search_; }
  QListView* list() const { return list_; }
  RecordListModel* model() const { return model_; }
  NotesCard* card() const { return card_; }
  NoDataWidget* noData() const { return noData_; }
  XButton* addButton() const { return add_; }
  NotesCardAdd* pane() const { return pane_; }

  // A card's "Supprimer": asks first, then deletes.
  void deleteNote(const Notes& note);
  // A card's "Modifier": the form page on that note.
  void editNote(const Notes& note);

 private:
  std::shared_ptr<NotesController> controller_;
  QPointer<Router> router_;
  XTextSearch* search_ = nullptr;
  ListPage* page_ = nullptr;
  QListView* list_ = nullptr;
  RecordListModel* model_ = nullptr;
  NotesCard* card_ = nullptr;
  NoDataWidget* noData_ = nullptr;
  XButton* add_ = nullptr;
  NotesCardAdd* pane_ = nullptr;
};

// "/notes/create": the editor on the note handed to it; a save closes the page.
class AddNotesScreen : public QWidget {
  Q_OBJECT

 public:
  explicit AddNotesScreen(std::shared_ptr<NotesController> controller, QWidget* parent = nullptr);

  NotesCardAdd* editor() const { return editor_; }

 private:
  std::shared_ptr<NotesController> controller_;
  NotesCardAdd* editor_ = nullptr;
};

}  // namespace zelvora
