#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QListView;
class QPushButton;

namespace zelvora {

class NoDataWidget;
class RegisterController;
class StructureCard;
class StructureList;
class XButton;

// The user's structures: a card each, "Continuer" switches to it; the top bar
// goes back or opens the creation of a further structure.
class MesStructuresScreen : public QWidget {
  Q_OBJECT

 public:
  explicit MesStructuresScreen(std::shared_ptr<RegisterController> controller,
                               QWidget* parent = nullptr);

  QListView* listView() const;
  StructureCard* card() const;
  NoDataWidget* noData() const;
  // Found by their object names: only tests reach for them.
  QPushButton* backButton() const;
  XButton* addButton() const;
  QWidget* panel() const { return panel_; }

  // Runs the controller's start again and flips its refresh flag (the pull on the list).
  void refreshList();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();

  std::shared_ptr<RegisterController> controller_;
  QWidget* topBar_ = nullptr;
  QWidget* panel_ = nullptr;
  StructureList* structures_ = nullptr;
};

}  // namespace zelvora
