/*
 * Shows a chart, one row per stock class and a ranking of the products sold most. The constructor
 * lays out the fixed parts and leaves two empty containers, classes_ and sellers_. setData feeds
 * the chart, then empties and refills both containers, so it can be called again whenever the
 * figures change. The ranking comes from bestSellers, and each of its products becomes a SellerRow
 * with an order button when a supplier is known.
 */
#include "presentation/comptabilite/widgets/stock_stats_details.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/log.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/comptabilite/widgets/chart.h"
#include "presentation/core/components/stock_info_list.h"
#include "presentation/core/color_for.h"
#include "presentation/core/elided_label.h"
#include "presentation/core/network_image.h"
#include "presentation/core/page_text.h"
#include "presentation/core/print_price.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"

namespace zelvora {
namespace {

QLabel* heading(const QString& text, QWidget* parent) {
  return textLabel(text, 15, QColor(0x13, 0x13, 0x13), QFont::DemiBold, parent);
}

// Removes the rows but keeps the box's layout, which is also among its children and is passed over
// by the cast. Hidden rows stop taking up space immediately, while deleteLater leaves the list of
// children intact during the loop and lets a row finish an event it is handling.
void clearLayout(QWidget* box) {
  for (QObject* child : box->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) {
      w->hide();
      w->deleteLater();
    }
  }
}

// Builds the text for the log, with 0 for a product without an id: ids 3, none and 12 give "[3, 0,
// 12]".
std::string idsText(const std::vector<Equipement>& items) {
  std::string out;
  for (const Equipement& e : items) out += (out.empty() ? "" : ", ") + std::to_string(e.id.value_or(0));
  return "[" + out + "]";
}

// One product of the ranking: picture, name and stock line, plus "Commander" when the product
// carries a supplier account. A missing picture address or name is passed on as an empty string.
class SellerRow final : public QWidget {
 public:
  SellerRow(const Equipement& item, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bestSeller"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new NetworkImage(QString::fromStdString(item.urlMedia.value_or("")),
                                    colorFor(item.name.value_or("")).toQColor(), QSize(30, 30),
                                    NetworkImage::Shape::rounded, 8, this));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new ElidedLabel(QString::fromStdString(item.name.value_or("")), 1, this);
    name->setObjectName(QStringLiteral("name"));
    // Figures are never shortened: the line breaks at its spaces where narrow.
    QLabel* stock = textLabel(StockStatsDetails::stockLine(item), 11, QColor(0x60, 0x60, 0x60),
                              QFont::Normal, this);
    stock->setWordWrap(true);
    stock->setObjectName(QStringLiteral("stock"));
    texts->addWidget(name);
    texts->addWidget(stock);
    row->addLayout(texts, 1);
    if (item.fourniseurUserAccount) {
      // item refers to a list that is gone by the time the button is pressed, so the handler keeps
      // its own copy of the product.
      const Equipement product = item;
      XButton* order = XButton::primary(
          [this, product] {
            // The supplier is stored as an account, while the launcher takes a Fourniseur. The
            // record is converted by writing it to a map and reading it back as the other type.
            const Fourniseur supplier =
                record::fromMap<Fourniseur>(record::toMap(*product.fourniseurUserAccount));
            // The launcher can be unset, in which case pressing the button does nothing.
            if (const CommandeLauncher& launch = launchCommandeWhatsapp()) {
              launch(supplier, {product}, window());
            }
          },
          QStringLiteral("Commander"), {.fontSize = 11, .height = 38});
      order->setObjectName(QStringLiteral("commander"));
      row->addWidget(order);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override { Surface::paintWidget(*this, kStockInfoFrame); }
};

}  // namespace

StockStatsDetails::StockStatsDetails(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StockStatsDetails"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(0);
  column->addWidget(heading(QStringLiteral("Analyse du stock"), this));
  column->addSpacing(15);
  chart_ = new Chart(this);
  column->addWidget(chart_);
  column->addSpacing(10);
  classes_ = new QWidget(this);
  // setData adds rows through layout(), so both containers need their layout from the start.
  auto* classRows = new QVBoxLayout(classes_);
  classRows->setContentsMargins(0, 0, 0, 0);
  classRows->setSpacing(8);
  column->addWidget(classes_);
  column->addSpacing(50);
  column->addWidget(heading(QStringLiteral("Produits les plus vendus"), this));
  column->addSpacing(10);
  sellers_ = new QWidget(this);
  auto* sellerRows = new QVBoxLayout(sellers_);
  sellerRows->setContentsMargins(0, 0, 0, 0);
  sellerRows->setSpacing(8);
  column->addWidget(sellers_);
  column->addStretch();
}

// Takes the list by value and sorts that copy, so the caller's order is untouched. The sort is
// stable: products with equal sales keep their incoming order. With sales of 4, none, 9 and 4 and
// a limit of 2, the result is the 9 and the first 4.
std::vector<Equipement> StockStatsDetails::bestSellers(std::vector<Equipement> items,
                                                       std::size_t limit) {
  std::stable_sort(items.begin(), items.end(), [](const Equipement& a, const Equipement& b) {
    return a.nbreArticleVendu.value_or(0) > b.nbreArticleVendu.value_or(0);
  });
  // Only ever shortens: resizing a shorter list up to the limit would append empty products.
  if (items.size() > limit) items.resize(limit);
  return items;
}

// The unit follows the quantity with no space between them. A missing quantity reads as 0 and a
// missing unit adds nothing.
QString StockStatsDetails::stockLine(const Equipement& item) {
  return QString::fromStdString(printPrice(EquipementServices::getProduitPriseWithTva(item)) +
                                " (TTC) / " + std::to_string(item.qteRestante.value_or(0)) +
                                item.unite.value_or("") + " En stock");
}

void StockStatsDetails::setData(const std::vector<StockStatsInfo>& classes,
                                const std::vector<Equipement>& items) {
  std::vector<ChartSection> sections;
  for (const StockStatsInfo& c : classes) {
    // fromRgba keeps the alpha part of the stored colour, which the QColor constructor taking a
    // QRgb would ignore.
    sections.push_back({c.percentage, QColor::fromRgba(c.color)});
  }
  // The chart receives the number of all products, not of those in the ranking.
  chart_->setData(sections, static_cast<int>(items.size()));

  clearLayout(classes_);
  for (const StockStatsInfo& c : classes) classes_->layout()->addWidget(new StockInfoList(c, classes_));

  logLine("Produit les plus vendus");
  logLine(idsText(items));
  // Products without sales are not filtered out, so they fill the remaining places when fewer than
  // kBestSellers have sold.
  const std::vector<Equipement> best = bestSellers(items, kBestSellers);
  logLine(idsText(best));
  clearLayout(sellers_);
  for (const Equipement& e : best) sellers_->layout()->addWidget(new SellerRow(e, sellers_));
}

void StockStatsDetails::paintEvent(QPaintEvent*) {
  Surface::paintWidget(*this, {.fill = QColor(0xFD, 0xFD, 0xFE), .corners = Corners::all(10)});
}

}  // namespace zelvora
