/*
 * Builds a form that writes what is typed straight into a shared observable item and, on
 * "Ajouter", hands a copy of that item to a callback. The constructor binds to the item; the bound
 * handler calls build() only when the item's id or deleted state no longer matches the form on
 * show, so typing does not tear down the fields being typed in. Name, price and reference flow
 * into the item on each edit, while the quantity stays in its field until ajouter() has checked
 * it. The field pointers are replaced on each full build, so callers should fetch them again
 * afterwards.
 */
#include "presentation/core/components/vente_libre_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/line_input.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/palette.h"
#include "presentation/core/print_price.h"

namespace zelvora {
namespace {

// Whole numbers up to this limit are exact in a double and fit a 64-bit integer. The limit itself
// is accepted, since the rule below compares with a strict greater-than.
constexpr double kMaxQuantity = 1'000'000'000'000.0;

// Returns the message to show, or nullopt when the text passes. Empty text and "0" pass without a
// message and are turned away later in ajouter(); "-1" and "abc" get the message.
std::optional<QString> quantityRule(const QString& text) {
  const QString message = QStringLiteral("Pas assez de produits");
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || value < 0 || value > kMaxQuantity) return message;
  return std::nullopt;
}

}  // namespace

VenteLibreCard::VenteLibreCard(Observable<Equipement>& item, OnAdd onAdd, QWidget* parent)
    : QWidget(parent), item_(item), onAdd_(std::move(onAdd)) {
  // This layout must exist before build() runs, because build() adds the form through layout().
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  // isVisibleTo(this) asks whether the form itself is hidden, not whether the card is on screen,
  // so the test also holds while the card's page is not shown. An item that becomes deleted, or is
  // restored, under the same id therefore still gets a new build.
  item_.bind(this, [this](const Equipement& e) {
    // The item's own edits change nothing here; a new item makes a new form.
    if (form_ && builtFor_ == e.id && !e.deleteAt == form_->isVisibleTo(this)) return;
    build();
  });
}

// A missing price and a price of 0 both give empty text, so the "Prix" field starts out breaking
// its not-blank rule instead of passing with a "0" nobody typed.
QString VenteLibreCard::priceTextOf(const Equipement& item) {
  const double prix = item.prix.value_or(0);
  return prix == 0 ? QString() : plainAmount(prix);
}

// Skips the id and deleted test of the bound handler, so values changed on the same item from
// outside reach the fields.
void VenteLibreCard::rebuild() { build(); }

void VenteLibreCard::build() {
  const Equipement& e = item_();
  builtFor_ = e.id;
  // Hiding takes the old form out of the layout at once. deleteLater() keeps it alive until
  // control is back in the event loop, so a rebuild started from one of its own handlers does not
  // destroy the widget that is still running.
  if (form_) {
    form_->hide();
    form_->deleteLater();
  }
  auto* form = new QWidget;
  form_ = form;
  layout()->addWidget(form);
  // The empty hidden form stays in form_ on purpose: its hidden state is what the bound handler
  // compares with deleteAt.
  if (e.deleteAt) {
    form->hide();
    return;
  }
  auto* v = new QVBoxLayout(form);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);

  name_ = XTextFieldText::borderGris(
      kBorder, Qt::white, QStringLiteral("Nom"),
      [this](const QString& text) {
        item_.update([&](Equipement& it) { it.name = text.toStdString(); });
        name_->validate();
      },
      kDark,
      {.initialValue = QString::fromStdString(e.name.value_or("")),
       .validator = form_parts::notBlank(QStringLiteral("Le nom est requis"))});
  name_->setObjectName(QStringLiteral("venteLibreName"));
  v->addWidget(name_);

  auto* currency = new QLabel(form_parts::structureCurrency());
  currency->setObjectName(QStringLiteral("venteLibreCurrency"));
  price_ = XTextFieldText::borderGris(
      kBorder, Qt::white, QStringLiteral("Prix"),
      [this](const QString& text) {
        // The text read whole: one that reads as no number holds no price.
        item_.update([&](Equipement& it) { it.prix = decimalOf(text); });
        price_->validate();
      },
      kDark,
      {.initialValue = priceTextOf(e),
       .keyboardType = KeyboardType::number,
       .suffixIcon = currency,
       .validator = form_parts::notBlank(QStringLiteral("Le cout du service est requis"))});
  price_->setObjectName(QStringLiteral("venteLibrePrice"));
  v->addWidget(price_);

  reference_ = XTextFieldText::borderGris(
      kBorder, Qt::white, QStringLiteral("NPU (Imei ,Ref ...)"),
      [this](const QString& text) {
        item_.update([&](Equipement& it) { it.codeNPIU = text.toStdString(); });
      },
      kDark, {.hintText = QStringLiteral("Imei, Ref, ...")});
  reference_->setObjectName(QStringLiteral("venteLibreReference"));
  v->addWidget(reference_);

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  // A missing, zero or negative count starts the field at "1"; a count of 3 starts it at "3".
  const std::int64_t selected = e.qteSelectionne.value_or(0);
  quantity_ = XTextFieldText::borderGris(
      kBorder, Qt::white, QStringLiteral("Quantite a vendre"),
      [this](const QString&) { quantity_->validate(); }, kDark,
      {.initialValue = selected > 0 ? QString::number(selected) : QStringLiteral("1"),
       .keyboardType = KeyboardType::number,
       .validator = quantityRule});
  quantity_->setWholeNumber();
  quantity_->setObjectName(QStringLiteral("venteLibreQuantity"));
  row->addWidget(quantity_, 1);
  const QColor fill = PersonalColors::instance().primaryMainPers().toQColor();
  XButton* add = XButton::primaryFull([this] { ajouter(); }, QStringLiteral("Ajouter"),
                                      {.background = fill,
                                       .borderColor = fill,
                                       .height = 44,
                                       .textColor = Qt::white,
                                       .width = 120});
  add->setObjectName(QStringLiteral("venteLibreAdd"));
  row->addWidget(add, 0, Qt::AlignTop);
  v->addLayout(row);
  v->addStretch(1);
  // A message that clears moves nothing, so a click aimed at "Ajouter" lands.
  for (XTextFieldText* field : {name_, price_, quantity_}) field->keepErrorRoom();
  // The rules show from the start.
  XTextFieldText::validateAll(form);
}

// Checks the fields, then adds the quantity to the item and passes the item on. Each refusal
// returns before the item is touched.
bool VenteLibreCard::ajouter() {
  if (!form_ || !XTextFieldText::validateAll(form_)) return false;
  const QString text = quantity_->text().trimmed();
  // The quantity rule lets these two through without a message, so they are stopped here.
  if (text.isEmpty() || text == QStringLiteral("0")) return false;
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok);
  // The rule reads the text as a double, so "1.5" passes it; the whole-number reading fails here
  // instead.
  if (!ok) return false;
  // A missing count is taken as 0: with 2 already selected and 3 typed, the item ends up with 5.
  item_.update([&](Equipement& it) {
    it.qteSelectionne = it.qteSelectionne.value_or(0) + n;
    it.codeNPIU = reference_->text().toStdString();
  });
  // A copy, so the callback may replace or clear the observed item without changing the value it
  // was given.
  const Equipement added = item_();
  logLine("Ajouter equipement " + consoleText(added));
  if (onAdd_) onAdd_(added);
  return true;
}

// Searches only the current form, so the button of an old form awaiting deletion is not found, and
// a deleted item gives null.
XButton* VenteLibreCard::addButton() const {
  return form_ ? form_->findChild<XButton*>(QStringLiteral("venteLibreAdd")) : nullptr;
}

}  // namespace zelvora
