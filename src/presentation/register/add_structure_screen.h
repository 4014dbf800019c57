#pragma once

#include <QWidget>
#include <memory>

class QScrollArea;

namespace zelvora {

class AddStructureController;
class StructureForm;

// A further structure of the account: the structure form on a card (desktop)
// or at the full width (phones).
class AddStructureScreen : public QWidget {
  Q_OBJECT

 public:
  explicit AddStructureScreen(std::shared_ptr<AddStructureController> controller,
                              QWidget* parent = nullptr);

  StructureForm* form() const { return form_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();

  std::shared_ptr<AddStructureController> controller_;
  QScrollArea* scroll_ = nullptr;
  StructureForm* form_ = nullptr;
};

}  // namespace zelvora
