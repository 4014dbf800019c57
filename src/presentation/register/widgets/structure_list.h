#pragma once

#include <QStackedWidget>

class QListView;

namespace zelvora {

class NoDataWidget;
class RecordListModel;
class RegisterController;
class StructureCard;

// The user's structures as cards, or the no-data view (with its retry) when
// there are none. "Continuer" switches to the chosen structure; a tap on its
// logo opens the clients page. It follows the controller's list and redraws
// on its refresh flag.
class StructureList : public QStackedWidget {
  Q_OBJECT

 public:
  enum class Deleted { hidden, shown };

  StructureList(RegisterController* controller, Deleted deleted, QWidget* parent = nullptr);

  QListView* listView() const { return list_; }
  StructureCard* card() const { return card_; }
  NoDataWidget* noData() const { return noData_; }

 private:
  QListView* list_ = nullptr;
  RecordListModel* model_ = nullptr;
  StructureCard* card_ = nullptr;
  NoDataWidget* noData_ = nullptr;
};

}  // namespace zelvora
