/*
 * Turns an order into editable quantity rows and stores them once the user confirms. The rows from
 * livraisonRows go into the dialog through open, and the constructor builds two number fields per
 * row that write each valid entry straight into rows_. mettreAJour validates the fields, then
 * hands copies of the order and the rows to the service. Meanwhile busy_ keeps a second click from
 * starting another update, and delivered reports the answer.
 */
#include "presentation/gestion_commandes/widgets/livraison_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/dal/services/commande_services.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/keyboard_type.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

// Empty text, a fraction, a negative number or one too large for 64 bits gives nothing; zero is
// accepted. " 12 " gives 12, while "-1" and "1.5" give nullopt.
std::optional<std::int64_t> deliveredCount(const QString& typed) {
  bool ok = false;
  const qlonglong n = typed.trimmed().toLongLong(&ok);
  if (!ok || n < 0) return std::nullopt;
  return static_cast<std::int64_t>(n);
}

// A validator answers nullopt when the text is fine and a message otherwise. It shares
// deliveredCount with the fields' change callback, so both agree on what counts as a quantity.
std::optional<QString> quantityRule(const QString& typed) {
  if (deliveredCount(typed)) return std::nullopt;
  return QStringLiteral("entre une qte initial correct");
}

}  // namespace

std::vector<LivraisonRow> livraisonRows(const Commande& commande,
                                        const std::vector<Equipement>& stored) {
  std::vector<LivraisonRow> rows;
  if (!commande.equipements) return rows;
  for (const auto& line : *commande.equipements) {
    if (!line) continue;
    const std::int64_t ordered = line->qteInitial.value_or(0);
    const Equipement* found = nullptr;
    for (const Equipement& e : stored) {
      // The line's id is tested first because two empty optionals compare equal: a line without an
      // id would otherwise match a stored product without one.
      if (line->id && e.id == line->id) {
        found = &e;
        break;
      }
    }
    if (found) {
      // Both quantities grow by the ordered count: 10 initial and 4 remaining with 6 ordered give
      // 16 and 10. The product copy in the row keeps its stored 10 and 4; the sums stand beside
      // it.
      rows.push_back({*found, found->qteInitial.value_or(0) + ordered,
                      found->qteRestante.value_or(0) + ordered});
    } else {
      // Without a stored product, the line is copied through its map form and the copy loses its
      // selected quantity. Both quantities then start at the ordered count, so 6 ordered gives 6
      // and 6.
      Equipement made = record::fromMap<Equipement>(record::toMap(*line));
      made.qteSelectionne.reset();
      rows.push_back({std::move(made), ordered, ordered});
    }
  }
  return rows;
}

LivraisonDialog* LivraisonDialog::open(QWidget* host, Commande commande,
                                       std::vector<LivraisonRow> rows,
                                       std::shared_ptr<CommandeServices> services) {
  auto* dialog = new LivraisonDialog(host, std::move(commande), std::move(rows), std::move(services));
  dialog->showOver();
  return dialog;
}

LivraisonDialog::LivraisonDialog(QWidget* host, Commande commande, std::vector<LivraisonRow> rows,
                                 std::shared_ptr<CommandeServices> services)
    : CommandeDialog(host, trText("Mettre a jour les quantites des produits"),
                     Platform::isPhone() ? 10000 : 500, 2.0 / 3.0),
      commande_(std::move(commande)),
      rows_(std::move(rows)),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("LivraisonDialog"));
  const QColor dark(0x13, 0x13, 0x13);
  QVBoxLayout* column = addRows(8);
  QWidget* list = column->parentWidget();
  // The fields keep the index of their row, not a pointer to it. This holds because rows_ keeps
  // its size and order for the dialog's whole life; only the two quantities change.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Equipement& p = rows_[i].product;
    auto* name = new QLabel(QString::fromStdString(p.name.value_or("")), list);
    name->setWordWrap(true);
    QFont f = name->font();
    f.setPixelSize(13);
    f.setBold(true);
    name->setFont(f);
    column->addWidget(name);
    auto* pair = new QHBoxLayout();
    pair->setSpacing(8);
    const QString unit = QString::fromStdString(p.unite.value_or(""));
    // The member pointer tells the field which quantity of the row it writes, so one lambda builds
    // both fields.
    auto field = [&](const char* label, std::int64_t start, std::int64_t LivraisonRow::*target) {
      XTextFieldText* f = XTextFieldText::borderGris(
          QColor(0xE1, 0xE1, 0xE4), Qt::white, trText(label),
          [this, i, target](const QString& typed) {
            // Text that does not parse leaves the last valid number in the row: "12" followed by
            // "12x" keeps 12. The validation in mettreAJour then stops the update before that
            // older number is sent.
            if (const auto n = deliveredCount(typed)) rows_[i].*target = *n;
          },
          dark,
          {.contentPadding = QMargins(8, 6, 8, 6),
           .initialValue = QString::number(start),
           .keyboardType = KeyboardType::number,
           .maxLines = 1,
           .padding = QMargins(0, 0, 0, 0),
           .suffixIcon = unit.isEmpty() ? nullptr : new QLabel(unit),
           .validator = quantityRule});
      f->setWholeNumber();
      pair->addWidget(f, 1);
      return f;
    };
    initial_.push_back(field("Qte initiale", rows_[i].qteInitial, &LivraisonRow::qteInitial));
    initial_.back()->setObjectName(QStringLiteral("initial%1").arg(i));
    stock_.push_back(field("Qte en stock", rows_[i].qteRestante, &LivraisonRow::qteRestante));
    stock_.back()->setObjectName(QStringLiteral("stock%1").arg(i));
    column->addLayout(pair);
  }
  column->addStretch(1);

  skip_ = XButton::primaryFull([this] { dismiss(); }, trText("Ne rien faire"),
                               {.background = XButton::deleteRed(),
                                .borderColor = XButton::deleteRed(),
                                .textColor = QColor(0xFD, 0xFD, 0xFE)});
  skip_->setObjectName(QStringLiteral("skip"));
  update_ = XButton::primaryFull(
      [this] {
        // The flag is set only after validation has passed, so a refused entry leaves the button
        // usable.
        if (!busy_) startDetached(mettreAJour(), "mettreAJour");
      },
      trText("Mettre a jour"),
      {.background = QColor(0x1E, 0x88, 0xE5),
       .borderColor = QColor(0x1E, 0x88, 0xE5),
       .textColor = QColor(0xFD, 0xFD, 0xFE)});
  update_->setObjectName(QStringLiteral("update"));
  buttons()->addWidget(skip_, 1);
  buttons()->addWidget(update_, 1);
}

QCoro::Task<> LivraisonDialog::mettreAJour() {
  // A quantity that is not a whole number stops here, with its message.
  if (!XTextFieldText::validateAll(card())) co_return;
  busy_ = true;
  // The dialog can be destroyed while the write is awaited. The service, the order and the rows
  // are therefore copied into the coroutine, and members are touched afterwards only if self is
  // still set.
  QPointer<LivraisonDialog> self(this);
  const std::shared_ptr<CommandeServices> services = services_;
  Commande commande = commande_;
  std::vector<StockReceipt> receipts = rows_;
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  // Three outcomes are told apart: empty when the call threw, false when the order had already
  // been received, true when the stock was updated.
  std::optional<bool> applied;
  try {
    applied = co_await services->livrerCommande(commande, receipts);
  } catch (const std::exception& e) {
    logError("livrerCommande " + errorText(e));
  }
  overlay->dismiss();
  if (!applied) {
    CustomToast::errorToast();
    // After a failure the entries remain and the button works again. The other two outcomes leave
    // busy_ set, so this dialog does not send the order twice.
    if (self) busy_ = false;
    co_return;
  }
  if (*applied) {
    CustomToast::successToast({.back = true});
  } else {
    // Received before (here or on another device): the stock stays as it is.
    if (self) dismiss();
    CustomToast::errorToast(QStringLiteral("Commande deja recue"));
  }
  if (self) emit delivered(*applied);
}

}  // namespace zelvora
