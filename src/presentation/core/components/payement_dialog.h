#pragma once

#include <QSize>
#include <functional>

#include "domain/models/facture.h"
#include "presentation/core/barrier.h"

class QLabel;

namespace zelvora {

class XButton;
class XTextFieldText;

// "Nouveau payement": the invoice's total, what was paid and what is left,
// and the amount of one more payment (the rest to start with). Either button
// checks the amount, closes the dialog and hands the filled entry over, with
// or without the invoice's document. A tap beside it closes it and records
// nothing.
class PayementDialog : public Barrier {
  Q_OBJECT

 public:
  // The entry with its amount and time, and whether the document follows.
  using Confirm = std::function<void(const PayementHistorieEmbedded& entry, bool withFacture)>;

  static constexpr const char* kEmpty = "Entrez le montant a payer";
  static constexpr const char* kInvalid = "Le reste a payer n'est pas valide";

  // Opens over `host`'s window; on phones the card takes the full width of
  // `screenSize` and half its height, elsewhere 400 by 500.
  static PayementDialog* open(QWidget* host, QSize screenSize, Facture facture, Confirm confirm);

  // The field's check: nothing when the text is an amount from 0 to the rest.
  static std::optional<QString> check(const QString& text, std::optional<double> resteApayer);

  XTextFieldText* amountField() const { return field_; }
  XButton* withoutButton() const;
  XButton* withButton() const;
  QWidget* card() const { return card_; }
  // The three amounts shown: total, paid, rest.
  QStringList amountTexts() const;

  // Runs one of the two buttons.
  void confirm(bool withFacture);

 protected:
  void place() override;

 private:
  PayementDialog(QWidget* window, QSize screenSize, Facture facture, Confirm confirm);

  Facture facture_;
  Confirm confirm_;
  QSize cardSize_;
  QWidget* card_ = nullptr;
  XTextFieldText* field_ = nullptr;
  QList<QLabel*> amounts_;
};

}  // namespace zelvora
