#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "domain/models/equipement.h"
#include "domain/models/fourniseur.h"
#include "domain/models/no_stored/stock_stats.h"
#include "presentation/core/popover.h"
#include "presentation/core/surface.h"

namespace zelvora {

// The frame of a stock class's block and of its best sellers' rows.
inline const Surface::Style kStockInfoFrame{.fill = Qt::white,
                                            .border = QColor(0xE0, 0xE0, 0xE0),
                                            .borderWidth = 1,
                                            .corners = Corners::all(15)};

class XButton;

// What opens the supplier order dialog for a supplier and some of its
// products, from a page. Unset, the dashboard's "Commander" entries do
// nothing; the purchase orders feature sets it.
using CommandeLauncher =
    std::function<void(const Fourniseur&, const std::vector<Equipement>&, QWidget* context)>;
CommandeLauncher& launchCommandeWhatsapp();

// The products of `items` that have a supplier copy, grouped by supplier id
// in the order of their first appearance.
std::vector<std::vector<Equipement>> supplierGroups(const std::vector<Equipement>& items);

// One stock class: its icon, title and count, and, when some of its products
// have a supplier, a "Commander" button with one menu entry per supplier.
class StockInfoList : public QWidget {
  Q_OBJECT

 public:
  explicit StockInfoList(const StockStatsInfo& info, QWidget* parent = nullptr);

  XButton* orderButton() const { return order_; }
  Popover* menu() const { return menu_; }
  void openMenu();
  // Runs the entry of supplier group `index`.
  void choose(std::size_t index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::vector<Equipement>> groups_;
  XButton* order_ = nullptr;
  QPointer<Popover> menu_;
};

}  // namespace zelvora
