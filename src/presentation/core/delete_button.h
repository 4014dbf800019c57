#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/core/popover.h"

namespace zelvora {

// "Continuer" (runs `onDelete`, then closes) and "Annuler", next to `anchor`.
Popover* openDeleteConfirmation(QWidget* anchor, std::function<void()> onDelete);

// A delete action that asks first: a tap on the control opens a pop-over with
// "Continuer" (runs the delete action, then closes) and "Annuler" (closes).
// The control is the one given, or a delete-coloured button with the label
// ("Supprimer" when none is given) that reacts to nothing itself.
class DeleteButton : public QWidget {
  Q_OBJECT

 public:
  DeleteButton(std::function<void()> onDelete, std::optional<QString> label = std::nullopt,
               QWidget* control = nullptr, QWidget* parent = nullptr);

  QWidget* control() const { return control_; }
  Popover* popover() const { return popover_; }
  void openConfirmation();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onDelete_;
  QWidget* control_ = nullptr;
  QPointer<Popover> popover_;
};

}  // namespace zelvora
