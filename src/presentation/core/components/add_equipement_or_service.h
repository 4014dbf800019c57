#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace zelvora {

class Popover;
class XButton;

// The "+" beside the point of sale's search: a tap opens a pop-over (200 x
// 190) with "Novelle equipement", "Nouveau service" and "Annuler". Each of
// the first two closes it, then runs its action; "Annuler", a tap beside it
// and the close step only close it.
class AddEquipementOrServiceWidget : public QWidget {
  Q_OBJECT

 public:
  AddEquipementOrServiceWidget(std::function<void()> onNewEquipement,
                               std::function<void()> onNewService, QWidget* parent = nullptr);

  XButton* anchor() const { return anchor_; }
  Popover* popover() const;
  void openPopover();
  // The pop-over's entries while it is open.
  XButton* newEquipementButton() const { return newEquipement_; }
  XButton* newServiceButton() const { return newService_; }
  XButton* cancelButton() const { return cancel_; }

 private:
  void choose(const std::function<void()>& action);

  std::function<void()> onNewEquipement_;
  std::function<void()> onNewService_;
  XButton* anchor_ = nullptr;
  QPointer<Popover> popover_;
  QPointer<XButton> newEquipement_;
  QPointer<XButton> newService_;
  QPointer<XButton> cancel_;
};

}  // namespace zelvora
