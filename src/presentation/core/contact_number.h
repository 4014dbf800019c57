#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "presentation/core/popover.h"
#include "presentation/core/x_button.h"

namespace zelvora {

// A phone chip: the number with a phone icon. A tap offers "Telephone" (the
// tel: link), "Whatsapp" (a message naming the current structure),
// "Commander" (the order action) and "Annuler".
class ContactNumber : public QWidget {
  Q_OBJECT

 public:
  ContactNumber(const QString& phone, std::function<void()> onOrder, QWidget* parent = nullptr);

  // "Message de " and the structure's name between double quotes, the
  // closing one on a new line.
  static QString whatsappText(const QString& structureName);

  QString phone() const { return phone_; }
  XButton* chip() const { return chip_; }
  Popover* popover() const { return popover_; }
  void openMenu();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString phone_;
  std::function<void()> onOrder_;
  XButton* chip_ = nullptr;
  QPointer<Popover> popover_;
};

}  // namespace zelvora
