/*
 * Shows a modal sheet with a search field above the currencies and gives back the one clicked. The
 * sheet copies allCurrencies(), moves the favourite to the front and fills its list; each edit of
 * the search refills the list from that copy. A click stores the currency and closes the sheet,
 * and pick() reads the choice once exec() has returned.
 */
#include "platform/currency/sheet_currency_picker.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/service_locator.h"

namespace zelvora {

CurrencyPicker& CurrencyPicker::current() {
  // The locator is asked on each call, so a picker registered later takes over from the sheet one.
  if (auto registered = ServiceLocator::instance().find<CurrencyPicker>()) return *registered;
  static SheetCurrencyPicker sheet;
  return sheet;
}

// Shifts each letter to its regional indicator symbol, and fonts draw two of these as a flag: "C"
// (67) becomes 127464 and "M" (77) becomes 127474. Only capital letters land in that range. The
// symbols lie beyond 16 bits, hence fromUcs4().
QString CurrencySheet::flagOf(const std::string& country) {
  if (country.size() < 2) return QString();
  QString flag;
  for (int i = 0; i < 2; ++i) {
    const char32_t symbol =
        static_cast<char32_t>(static_cast<unsigned char>(country[static_cast<std::size_t>(i)])) +
        127397;
    flag += QString::fromUcs4(&symbol, 1);
  }
  return flag;
}

CurrencySheet::CurrencySheet(const std::string& favourite, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), ordered_(allCurrencies()) {
  setObjectName(QStringLiteral("currencyPicker"));
  setStyleSheet(QStringLiteral("QDialog#currencyPicker { background: #FDFDFE; }"));
  auto* v = new QVBoxLayout(this);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(QStringLiteral("Rechercher..."));
  search_->setClearButtonEnabled(true);
  v->addWidget(search_);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("currencies"));
  list_->setUniformItemSizes(true);
  QFont font = list_->font();
  font.setPixelSize(15);
  list_->setFont(font);
  v->addWidget(list_);
  const auto fav = std::find_if(ordered_.begin(), ordered_.end(),
                                [&](const Currency& c) { return c.code == favourite; });
  // Only the favourite moves: A B C D with favourite C becomes C A B D. An unknown code leaves the
  // order as it is.
  if (fav != ordered_.end()) std::rotate(ordered_.begin(), fav, fav + 1);
  fill(QString());
  connect(search_, &QLineEdit::textChanged, this, &CurrencySheet::fill);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The row carries the code instead of an index, because a search changes which currency stands
    // in which row.
    const std::string code = item->data(Qt::UserRole).toString().toStdString();
    for (const Currency& c : ordered_) {
      if (c.code == code) chosen_ = c;
    }
    accept();
  });
}

void CurrencySheet::fill(const QString& text) {
  list_->clear();
  for (const Currency& c : searchCurrencies(ordered_, text.toStdString())) {
    auto* item = new QListWidgetItem(flagOf(c.flag) + QStringLiteral("  ") +
                                     QString::fromStdString(c.name) + QStringLiteral("  ") +
                                     QString::fromStdString(c.code));
    item->setData(Qt::UserRole, QString::fromStdString(c.code));
    list_->addItem(item);
  }
}

std::optional<Currency> SheetCurrencyPicker::pick(QWidget* over, const std::string& favourite) {
  QWidget* window = over != nullptr ? over->window() : nullptr;
  CurrencySheet sheet(favourite, window);
  if (window != nullptr) {
    const QRect area = window->geometry();
    // A window 850 pixels high gets a sheet 500 high.
    const int height = static_cast<int>(area.height() / 1.7);
    sheet.setGeometry(area.left(), area.bottom() - height, area.width(), height);
  } else {
    sheet.resize(480, 480);
  }
  // Blocks until the sheet closes; without a click chosen() is still empty.
  sheet.exec();
  return sheet.chosen();
}

}  // namespace zelvora
