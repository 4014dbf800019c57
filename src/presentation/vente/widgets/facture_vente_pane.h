#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace zelvora {

class SelectClientFacture;
class VenteController;
class XButton;
class XTextFieldText;

// The invoice of the sale being made: the client, the reference, the cart's
// lines with their prices and a delete icon, the amount received, the
// discount, the total, the change and the four buttons. It keeps no state:
// it reads the controller and calls it.
class FactureVentePane : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kButtons[4] = {"Vendre sans facture", "Vendre avec facture",
                                              "Generer un devis avec avance ou paye",
                                              "Generer un devis non paye"};

  FactureVentePane(VenteController* controller, QSize screenSize, QWidget* parent = nullptr);

  SelectClientFacture* clientPicker() const { return client_; }
  QLabel* referenceLabel() const { return reference_; }
  // The lines' "Total TTC(<currency>)" heading.
  QLabel* totalHeading() const { return totalHead_; }
  XTextFieldText* reglementField() const;
  XTextFieldText* remiseField() const;
  QLabel* totalLabel() const { return total_; }
  QLabel* changeLabel() const { return change_; }
  // "Reste a payer: ", shown only while the amount received is short.
  QLabel* restLabel() const { return rest_; }
  // The button of kButtons[i].
  XButton* button(int i) const { return buttons_[i]; }
  // The shown rows of the cart: one widget per line, in cart order.
  int lineCount() const;
  QWidget* line(int row) const;
  // The delete icon of a row.
  QWidget* deleteIcon(int row) const;
  // The texts of a row's six columns but the last.
  QStringList lineTexts(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildClient();
  void buildLines();
  // The lines' columns take the width their texts need; where the pane is too
  // narrow for all, the unit prices give way (before tax first).
  void fitColumns();
  void showAmounts();
  // The total under its caption and the buttons one per row where the pane is narrow.
  void stackWhereNarrow();

  QPointer<VenteController> controller_;
  QSize screenSize_;
  QVBoxLayout* clientBox_ = nullptr;
  SelectClientFacture* client_ = nullptr;
  QLabel* reference_ = nullptr;
  QLabel* totalHead_ = nullptr;
  QVBoxLayout* linesBox_ = nullptr;
  QWidget* lines_ = nullptr;
  QBoxLayout* fields_ = nullptr;
  QWidget* header_ = nullptr;
  QBoxLayout* totalRow_ = nullptr;
  QLabel* totalCaption_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* change_ = nullptr;
  QLabel* rest_ = nullptr;
  QGridLayout* buttonGrid_ = nullptr;
  XButton* buttons_[4] = {};
};

}  // namespace zelvora
