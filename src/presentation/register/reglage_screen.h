#pragma once

#include <QWidget>
#include <memory>

class QListView;
class QPushButton;
class QScrollArea;

namespace zelvora {

class NoDataWidget;
class RegisterController;
class StructureList;
class StructureForm;
class XButton;

// The settings of the structure in use. Desktop: the user's structures on the
// left (switch, add one), the form on the right; phones: a link to the
// structures list above the form.
class ReglageScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ReglageScreen(std::shared_ptr<RegisterController> controller, QWidget* parent = nullptr);

  StructureForm* form() const { return form_; }
  QScrollArea* formScroll() const { return scroll_; }
  QWidget* structuresPane() const { return pane_; }
  QListView* listView() const;
  NoDataWidget* noData() const;
  // Found by their object names: only tests reach for them (null on phones).
  XButton* addButton() const;
  QPushButton* otherStructuresLink() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildPane();
  void layOut();

  std::shared_ptr<RegisterController> controller_;
  QWidget* pane_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  StructureForm* form_ = nullptr;
  StructureList* structures_ = nullptr;
};

}  // namespace zelvora
