#pragma once

#include <QWidget>
#include <memory>

#include "presentation/core/components/form_screen.h"

class QScrollArea;

namespace zelvora {

class AddStructureController;
class StructureForm;

// A further structure of the account: the structure form on a card (desktop)
// or at the full width (phones).
class AddStructureScreen : public FormScreen<AddStructureController, StructureForm> {
  Q_OBJECT

 public:
  explicit AddStructureScreen(std::shared_ptr<AddStructureController> controller);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();

  QScrollArea* scroll_ = nullptr;
};

}  // namespace zelvora
