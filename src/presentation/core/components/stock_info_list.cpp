/*
 * Shows the summary block of one stock class and turns its products into orders to their
 * suppliers. The constructor groups the products by supplier once; openMenu lists one entry per
 * group, and choose passes the picked supplier and its products to the shared launcher. Entries
 * know their group only by its index, so the groups must keep their order and number while a menu
 * is open.
 */
#include "presentation/core/components/stock_info_list.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/record/record_ops.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/elided_label.h"
#include "presentation/core/navigator.h"
#include "presentation/core/network_image.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/popover.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"

namespace zelvora {
namespace {

QString stockText(const std::optional<std::string>& s) { return QString::fromStdString(s.value_or("")); }

// One supplier entry of the menu, 48 high; a click runs `onTap`.
class SupplierEntry final : public QWidget {
 public:
  // Everything shown is read from `f` here and nothing keeps the reference, so the entry can
  // outlive the supplier copy it was built from.
  SupplierEntry(const FourniseurEmbedded& f, std::function<void()> onTap)
      : onTap_(std::move(onTap)) {
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(new NetworkImage(stockText(f.profileImage),
                                    colorFor(f.nom.value_or("")).toQColor(), QSize(30, 30),
                                    NetworkImage::Shape::rounded, 8, this));
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    auto* name = new ElidedLabel(stockText(f.nom), 1, this);
    auto* address = new ElidedLabel(stockText(f.adresse), 1, this);
    QFont bold = address->font();
    bold.setPixelSize(11);
    bold.setBold(true);
    address->setFont(bold);
    column->addWidget(name);
    column->addWidget(address);
    row->addLayout(column, 1);
  }

 protected:
  // The callback runs last because it can close the menu that holds this entry; no member is
  // touched after it.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

// The slot is built on the first call, so a feature can set it during start-up whatever the order
// of static initialisation. It is returned by reference: assigning to it changes what every later
// caller runs.
CommandeLauncher& launchCommandeWhatsapp() {
  static CommandeLauncher launcher;
  return launcher;
}

// `ids` and `groups` grow together, so the position of an id is also the position of its group.
// Products with supplier ids 7, 3, 7 give two groups: the first and third product, then the
// second. Products without a supplier copy are skipped; those with a copy but no id share one
// group, since empty optionals compare equal.
std::vector<std::vector<Equipement>> supplierGroups(const std::vector<Equipement>& items) {
  std::vector<std::vector<Equipement>> groups;
  std::vector<std::optional<std::int64_t>> ids;
  for (const Equipement& e : items) {
    if (!e.fourniseurUserAccount) continue;
    const auto it = std::find(ids.begin(), ids.end(), e.fourniseurId);
    if (it == ids.end()) {
      ids.push_back(e.fourniseurId);
      groups.push_back({e});
    } else {
      groups[static_cast<std::size_t>(it - ids.begin())].push_back(e);
    }
  }
  return groups;
}

StockInfoList::StockInfoList(const StockStatsInfo& info, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StockInfoList"));
  // Without a product list the groups stay empty, which leaves out the button below.
  if (info.items) groups_ = supplierGroups(*info.items);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::tinted(QString::fromStdString(info.icon), QColor::fromRgba(info.color),
                                   QSize(20, 20)));
  row->addWidget(icon);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* title = new ElidedLabel(QString::fromStdString(info.title), 1, this);
  title->setObjectName(QStringLiteral("title"));
  auto* count = new ElidedLabel(QString::fromStdString(info.countLabel), 1, this);
  QFont small = count->font();
  small.setPixelSize(11);
  count->setFont(small);
  QPalette grey = count->palette();
  grey.setColor(QPalette::WindowText, QColor(0x86, 0x87, 0x93));
  count->setPalette(grey);
  count->setObjectName(QStringLiteral("count"));
  texts->addWidget(title);
  texts->addWidget(count);
  row->addLayout(texts, 1);
  column->addLayout(row);
  // With no supplier to order from, no button is made and orderButton() returns null.
  if (!groups_.empty()) {
    const QColor pers = PersonalColors::instance().primaryMainPers().toQColor();
    order_ = XButton::primaryFull([this] { openMenu(); }, QStringLiteral("Commander"),
                                  {.background = pers, .borderColor = pers, .height = 36,
                                   .textColor = Qt::white});
    order_->setObjectName(QStringLiteral("commander"));
    // The button is created without a parent; adding it to the column makes this widget its owner.
    column->addWidget(order_);
  }
}

void StockInfoList::openMenu() {
  // `menu_` clears itself when the popover is destroyed, so the menu can be opened again later.
  // The test on the groups also covers `order_`, which is null when there are none.
  if (menu_ || groups_.empty()) return;
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    // Both dereferences rely on supplierGroups: a group starts with one product and holds only
    // products that have a supplier copy.
    column->addWidget(new SupplierEntry(*groups_[i].front().fourniseurUserAccount,
                                        [this, i] { choose(i); }));
  }
  column->addStretch();
  // Room for up to six entries of 48, plus the column's top and bottom margins of 4: two suppliers
  // give 104, six or more give 296.
  const int height = static_cast<int>(std::min<std::size_t>(groups_.size(), 6)) * 48 + 8;
  menu_ = Popover::open(order_, content, {.size = QSize(std::max(width(), 220), height)});
}

void StockInfoList::choose(std::size_t index) {
  if (index >= groups_.size()) return;
  // A copy, so the products handed to the launcher do not depend on this widget staying alive.
  const std::vector<Equipement> group = groups_[index];
  // The menu is left before the launcher opens anything over the page. The test matters when
  // choose is called with no menu open: going back would then leave the page itself.
  if (menu_) Navigator::instance().backPage();
  const Fourniseur supplier =
      record::fromMap<Fourniseur>(record::toMap(*group.front().fourniseurUserAccount));
  // With no launcher set, the choice ends once the menu is closed.
  if (const CommandeLauncher& launch = launchCommandeWhatsapp()) launch(supplier, group, window());
}

void StockInfoList::paintEvent(QPaintEvent*) { Surface::paintWidget(*this, kStockInfoFrame); }

}  // namespace zelvora
