/*
 * Shows the first few records of a list, expenses or receipts, as painted cards without scroll
 * bars. The constructor's flag settles the record type of the model and the delegate once, so the
 * setter called later has to match it: setDepenses after true, setFactures after false. Each
 * setter replaces the model's records with a shortened copy and then calls fitHeight, because the
 * view has a fixed height that must follow its rows.
 */
#include "presentation/core/components/latest_records.h"

#include <algorithm>

#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include "core/list/record_rows.h"
#include "presentation/core/components/depense_card.h"
#include "presentation/core/date_format.h"
#include "presentation/core/print_price.h"
#include "presentation/core/record_card_delegate.h"

namespace zelvora {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString dateText(const std::optional<DateTime>& d) {
  // An absent date gives an empty string, so the second line of the row then carries the status
  // alone.
  return d ? qs(getLocalFullFormatDateTime1().format(d->toLocal())) : QString();
}

// Two lines: the title and the date on the left, the amount and a status on
// the right.
void paintRow(QPainter& p, const QRect& card, const QString& title, const QString& date,
              const QString& amount, const QColor& amountColor, const QString& status,
              const QColor& statusColor) {
  QFont bold = p.font();
  bold.setPixelSize(13);
  bold.setBold(true);
  QFont small = p.font();
  small.setPixelSize(11);
  const int half = card.height() / 2;
  const QRect top(card.left(), card.top(), card.width(), half);
  // Takes what the integer division left over, so an odd height loses no pixel: 65 splits into 32
  // and 33.
  const QRect bottom(card.left(), card.top() + half, card.width(), card.height() - half);
  // One line: `right` whole at the right, `left` elided before it.
  const auto line = [&p](const QRect& at, const QFont& font, const QString& left,
                         const QColor& leftColor, const QString& right, const QColor& rightColor) {
    p.setFont(font);
    p.setPen(rightColor);
    const int rightWidth = p.fontMetrics().horizontalAdvance(right);
    p.drawText(at, Qt::AlignRight | Qt::AlignVCenter, right);
    p.setPen(leftColor);
    p.drawText(at.adjusted(0, 0, -rightWidth - 10, 0), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(left, Qt::ElideRight, at.width() - rightWidth - 10));
  };
  line(top, bold, title, QColor(0x13, 0x13, 0x13), amount, amountColor);
  line(bottom, small, date, QColor(0x60, 0x60, 0x60), status, statusColor);
}

class FactureRow final : public RecordCardDelegate {
 public:
  using RecordCardDelegate::RecordCardDelegate;

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem&) const override {
    const Facture* f = recordOf<Facture>(index);
    // No Facture behind the index: the row's content stays unpainted.
    if (!f) return;
    // A record with a depositor is a cash receipt.
    QString title = f->isCashReceipt() ? QStringLiteral("Recu") : QStringLiteral("Facture");
    if (f->reference) title += QStringLiteral(" ") + qs(*f->reference);
    if (f->client && f->client->nomComplet) title += QStringLiteral(" - ") + qs(*f->client->nomComplet);
    // A missing status is shown as NON_PAYE and a missing total as 0.
    const FactureStatus status = f->factureStatus.value_or(FactureStatus::NON_PAYE);
    paintRow(p, card, title, dateText(f->updateAt), qs(printPrice(f->montantTotal.value_or(0))),
             QColor(0x21, 0x96, 0xF3), qs(std::string(enumLabel(status))),
             QColor::fromRgba(color(status)));
  }
  int cardHeight() const override { return 64; }
};

}  // namespace

CardDelegateFactory& dashboardFactureCard() {
  // Created at the first call and shared by reference, so a caller sets the hook by assigning to
  // the result. LatestRecords reads it once, while being built: a hook set later does not reach
  // widgets that already exist.
  static CardDelegateFactory factory;
  return factory;
}

LatestRecords::LatestRecords(bool depenses, QWidget* parent) : QWidget(parent) {
  setObjectName(depenses ? QStringLiteral("latestDepenses") : QStringLiteral("latestRecettes"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  model_ = depenses ? makeRecordListModel<Depense>(this) : makeRecordListModel<Facture>(this);
  view_ = new QListView(this);
  view_->setModel(model_);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  if (depenses) {
    // Read-only: no callbacks.
    delegate_ = new DepenseCard({}, "/comptabilite", this);
  } else {
    // The hook may be unset or may return nullptr; both cases end with FactureRow, so delegate_ is
    // set before install.
    if (const CardDelegateFactory& hook = dashboardFactureCard()) delegate_ = hook(this);
    if (!delegate_) delegate_ = new FactureRow(this);
  }
  // Installed before fitHeight, whose row heights come from the view's delegate.
  delegate_->install(view_);
  layout->addWidget(view_);
  fitHeight();
}

void LatestRecords::setDepenses(const std::vector<Depense>& records) {
  // The cut is bounded by the size, so a short list is copied whole: 2 records give 2, 9 give
  // kShown.
  model_->setRecords(std::vector<Depense>(
      records.begin(), records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), kShown))));
  fitHeight();
}

void LatestRecords::setFactures(const std::vector<Facture>& records) {
  model_->setRecords(std::vector<Facture>(
      records.begin(), records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), kShown))));
  fitHeight();
}

void LatestRecords::setFactures(const ListRows<Facture>& rows) {
  std::vector<Facture> shown;
  // The ids are cut before `read` runs, so 500 ids still cost the reading of only kShown records.
  // Without a reader or without ids the model is emptied.
  if (rows.read && !rows.ids.empty()) {
    const std::vector<std::int64_t> first(
        rows.ids.begin(),
        rows.ids.begin() + static_cast<std::ptrdiff_t>(std::min(rows.ids.size(), kShown)));
    shown = rows.read(first);
  }
  model_->setRecords(std::move(shown));
  fitHeight();
}

// Adds up the size hints of the rows, so it must run after each change of the model. Two rows of
// 70 give 142, an empty model gives 2.
void LatestRecords::fitHeight() {
  int height = 0;
  for (int r = 0; r < model_->rowCount(); ++r) height += view_->sizeHintForRow(r);
  view_->setFixedHeight(height + 2);
}

}  // namespace zelvora
