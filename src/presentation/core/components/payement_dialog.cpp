/*
 * Asks for the amount of a new payment on a facture and hands the finished entry to the caller's
 * callback. The constructor builds the card with three amounts, a prefilled field and two buttons,
 * which differ only in the flag they give to confirm. The static check judges the text on each
 * change and once more in confirm, which then fills in the entry, closes the dialog and calls
 * back.
 */
#include "presentation/core/components/payement_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "core/clock.h"
#include "core/platform.h"
#include "domain/prices/price_rules.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/line_input.h"
#include "presentation/core/print_price.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/components/facture_payement_controller.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

QLabel* text(const QString& s, int pixels, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(s, parent);
  QFont f = label->font();
  f.setPixelSize(pixels);
  f.setWeight(weight);
  label->setFont(f);
  return label;
}

}  // namespace

PayementDialog* PayementDialog::open(QWidget* host, QSize screenSize, Facture facture,
                                     Confirm confirm) {
  // The dialog covers the host's whole window, not just the host; without a host the active window
  // is taken.
  QWidget* window = host ? host->window() : QApplication::activeWindow();
  return new PayementDialog(window, screenSize, std::move(facture), std::move(confirm));
}

std::optional<QString> PayementDialog::check(const QString& text,
                                             std::optional<double> resteApayer) {
  // Empty text is tested first to get its own message; text that is no number and an amount that
  // does not fit the rest share the other. nullopt means valid.
  if (text.isEmpty()) return QString::fromUtf8(kEmpty);
  const std::optional<double> amount = decimalOf(text);
  if (!amount || !price::fitsRest(*amount, resteApayer)) return QString::fromUtf8(kInvalid);
  return std::nullopt;
}

PayementDialog::PayementDialog(QWidget* window, QSize screenSize, Facture facture,
                               Confirm confirm)
    : Barrier(window), facture_(std::move(facture)), confirm_(std::move(confirm)) {
  setObjectName(QStringLiteral("PayementDialog"));
  // On a phone the card takes the full width and half the height: a 390 by 800 screen gives 390 by
  // 400. place() cuts this down to the window if needed.
  cardSize_ = Platform::isPhone() ? QSize(screenSize.width(), screenSize.height() / 2)
                                  : QSize(400, 500);
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("payementCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background and the radius on the card itself, so its child widgets
  // do not take them over.
  card_->setStyleSheet(QStringLiteral("#payementCard { background: %1; border-radius: 10px; }")
                           .arg(AppColors::bgColorCard.toQColor().name()));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(0);
  column->addWidget(text(QStringLiteral("Nouveau payement"), 18, QFont::Bold, card_));
  column->addSpacing(15);

  const double total = facture_.montantTotal.value_or(0);
  // The third row is computed from the first two: a total of 1000 with 400 paid shows 600.
  const double paid = FacturePayementController::alreadyPaid(facture_);
  const std::pair<QString, double> rows[] = {
      {QStringLiteral("Montant total(TTC)"), total},
      {QStringLiteral("Deja paye (TTC)"), paid},
      {QStringLiteral("Reste a payer (TTC)"), total - paid},
  };
  // Matched to `rows` by index, so both arrays must keep the same order and length.
  const QString tints[] = {QStringLiteral("rgba(33,150,243,0.06)"), QStringLiteral("transparent"),
                           QStringLiteral("rgba(244,67,54,0.30)")};
  for (int i = 0; i < 3; ++i) {
    auto* row = new QWidget(card_);
    row->setObjectName(QStringLiteral("amountRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(
        QStringLiteral("#amountRow { background: %1; border-radius: 5px; }").arg(tints[i]));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->addWidget(text(rows[i].first, 13, QFont::Medium, row), 1);
    QLabel* amount = text(QString::fromStdString(printPrice(rows[i].second)), 13, QFont::Bold, row);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Collected in row order, which is the order amountTexts returns: total, paid, rest.
    amounts_ << amount;
    line->addWidget(amount);
    column->addWidget(row);
  }
  column->addSpacing(30);

  // Captured by value for the validator and also used to prefill the field. When it is absent the
  // field starts at 0, while check receives nullopt rather than 0.
  const std::optional<double> rest = facture_.resteApayer;
  field_ = XTextFieldText::borderGris(
      QColor(0xC2, 0xC3, 0xC9), std::nullopt, QStringLiteral("Montant du payement"),
      [this](const QString&) {
        // The lambda is created before field_ is assigned, so a call during the field's
        // construction has to be skipped.
        if (field_) field_->validate();
      },
      kDark,
      {.initialValue = plainAmount(rest.value_or(0)),
       .keyboardType = KeyboardType::number,
       .validator = [rest](const QString& t) { return check(t, rest); }});
  field_->setObjectName(QStringLiteral("amount"));
  column->addWidget(field_);
  column->addStretch(1);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  // `this->` is required: the constructor's parameter `confirm` hides the method of that name and
  // has already been moved from.
  XButton* without = XButton::primary([this] { this->confirm(false); },
                                      QStringLiteral("Nouveau payement sans facture"),
                                      {.fontSize = 14, .height = 90});
  without->setObjectName(QStringLiteral("without"));
  XButton* with = XButton::primary([this] { this->confirm(true); },
                                   QStringLiteral("Nouveau payement avec facture"),
                                   {.fontSize = 14, .height = 90});
  with->setObjectName(QStringLiteral("with"));
  for (XButton* b : {without, with}) {
    b->runsSaves();
    // The label wraps over two lines in the narrow half of the dialog.
    auto* label = text(b->label(), 14, QFont::ExtraBold, b);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Lets clicks pass through the label to the button beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: #131313; background: transparent;"));
    auto* inside = new QVBoxLayout(b);
    inside->setContentsMargins(8, 4, 8, 4);
    inside->addWidget(label);
    // Cleared only after the label above has copied the text; left in place, the button would draw
    // it as well.
    b->setText(QString());
    // Ignored makes the width independent of the content, so the equal stretches split the row
    // evenly: a card 400 wide leaves 360 after margins and spacing, 180 for each button.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    buttons->addWidget(b, 1);
  }
  column->addLayout(buttons);
  // Comes last, when the card and its children are complete.
  showOver();
}

QStringList PayementDialog::amountTexts() const {
  QStringList texts;
  for (const QLabel* l : amounts_) texts << l->text();
  return texts;
}

void PayementDialog::confirm(bool withFacture) {
  // isClosed stops a second click after the dialog was dismissed. The field is validated again
  // because a prefilled amount may be confirmed without any edit having triggered the check.
  if (isClosed() || !field_->validate()) return;
  PayementHistorieEmbedded entry = FacturePayementController::newEntry(facture_);
  // Money is paid in cents: 5000.005 typed is 5000.01, as the field shows it.
  const double amount = price::cents(decimalOf(field_->text()).value_or(0));
  const double paid = FacturePayementController::alreadyPaid(facture_);
  entry.montantPaye = amount;
  // Rounded again after the subtraction, since sums of doubles can leave tiny fractions. A total
  // of 1000 with 400 paid and 250.5 entered leaves 349.5; a missing total counts as 0.
  entry.montantRestant = price::cents(facture_.montantTotal.value_or(0) - (paid + amount));
  entry.payedAt = Clock::now();
  // The callback is copied and the entry is a local, so the call after dismiss() reads nothing
  // from the dialog. It runs last so that the caller finds the dialog already closed.
  const Confirm done = confirm_;
  dismiss();
  if (done) done(entry, withFacture);
}

void PayementDialog::place() {
  QWidget* window = parentWidget();
  setGeometry(window->rect());
  // The card is cut to the window and then centred: 400 by 500 in 1000 by 800 lands at 300, 150.
  // In a window 300 high it is 300 high and starts at 0.
  const int w = std::min(cardSize_.width(), width());
  const int h = std::min(cardSize_.height(), height());
  card_->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
}

XButton* PayementDialog::withoutButton() const {
  // Found by object name, so this string must stay equal to the one set in the constructor;
  // otherwise the result is nullptr. withButton depends on its name in the same way.
  return findChild<XButton*>(QStringLiteral("without"));
}

XButton* PayementDialog::withButton() const {
  return findChild<XButton*>(QStringLiteral("with"));
}

}  // namespace zelvora
