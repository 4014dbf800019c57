#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace zelvora {

class Popover;
class XButton;

// The scan-mode chooser around the phone's barcode button: a tap opens a
// pop-over (270 x 180) with "Vente rapipe avec mon appareil", "Utiliser mon
// appareil comme scanner" and "Annuler"; each of the first two closes it,
// then runs its action.
class CodeBarModeWidget : public QWidget {
  Q_OBJECT

 public:
  CodeBarModeWidget(std::function<void()> onPhoneSale, std::function<void()> onPhoneScanner,
                    XButton* button, QWidget* parent = nullptr);

  XButton* button() const { return button_; }
  Popover* popover() const;
  void openPopover();
  XButton* phoneSaleButton() const { return phoneSale_; }
  XButton* phoneScannerButton() const { return phoneScanner_; }
  XButton* cancelButton() const { return cancel_; }

 private:
  void choose(const std::function<void()>& action);

  std::function<void()> onPhoneSale_;
  std::function<void()> onPhoneScanner_;
  XButton* button_ = nullptr;
  QPointer<Popover> popover_;
  QPointer<XButton> phoneSale_;
  QPointer<XButton> phoneScanner_;
  QPointer<XButton> cancel_;
};

}  // namespace zelvora
