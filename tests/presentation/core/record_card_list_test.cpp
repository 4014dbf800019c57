// A card list: a list view over the record list model, one card painted per
// visible row by a delegate, never one widget per record.
#include <gtest/gtest.h>

#include <QDir>
#include <QListView>
#include <QPainter>
#include <memory>
#include <set>

#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "domain/models/equipement.h"
#include "domain/prices/price_rules.h"
#include "presentation/core/record_card_delegate.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Used when the build defines no directory; being relative, it lies under the directory the test
// runs from.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

// A product card as a feature would paint it: name and selling price.
class ProductCard final : public RecordCardDelegate {
 public:
  // Ids painted since the last clear. It is mutable because painting is const, and a set because
  // one card may be painted several times.
  mutable std::set<std::int64_t> painted;
  price::Rates rates{25, 20, {}};

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem&) const override {
    const Equipement* product = recordOf<Equipement>(index);
    if (product == nullptr) return;
    painted.insert(*product->id);
    painter.setPen(Qt::black);
    painter.drawText(card, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(*product->name));
    painter.drawText(card, Qt::AlignRight | Qt::AlignBottom,
                     QString::number(price::priceWithTax(price::lineOf(*product), rates), 'f', 2));
  }
  int cardHeight() const override { return 60; }
};

// Even ids are named "Vis" and odd ones "Clou": 1000 is "Vis 0", 1001 is "Clou 1". The parity of
// an id thus tells whether a search for "vis" should keep it.
std::vector<Equipement> products(int n) {
  std::vector<Equipement> out;
  for (int i = 0; i < n; ++i) {
    Equipement e;
    e.id = 1000 + i;
    e.name = (i % 2 == 0 ? "Vis " : "Clou ") + std::to_string(i);
    e.prix = 100 + i;
    out.push_back(std::move(e));
  }
  return out;
}

TEST(RecordCardListTest, PaintsOnlyTheVisibleCardsOfTheFilteredList) {
  // Made with no parent, so the unique_ptr is its sole owner. The filter, the view and the
  // delegate are declared after it and go before it.
  std::unique_ptr<RecordListModel> model(makeRecordListModel<Equipement>(nullptr));
  model->setRecords(products(20'000));
  RecordListFilter filter(model.get());
  filter.setSearchText("vis");
  QListView view;
  view.resize(360, 300);
  view.setModel(&filter);
  ProductCard cards;
  cards.install(&view);
  view.show();

  QPixmap shot = view.grab();
  EXPECT_GT(cards.painted.size(), 0u);
  // The sixth allows for a card cut by the edge of the view.
  EXPECT_LE(cards.painted.size(), 6u) << "300 pixels hold five cards of 60";
  for (const std::int64_t id : cards.painted) EXPECT_EQ(id % 2, 0) << "only searched records";
  EXPECT_TRUE(cards.painted.count(1000));
  EXPECT_LT(view.findChildren<QWidget*>().size(), 10) << "no widget per record";

  // A change by id repaints that card with the new record.
  Equipement changed = model->record<Equipement>(0);
  // The new name still matches the search and the id stays 1000, so the record remains in row 0 of
  // the filter.
  changed.name = "Vis changée";
  model->upsert(changed);
  // Cleared after the change, so that the ids found next come from the second grab.
  cards.painted.clear();
  shot = view.grab();
  EXPECT_TRUE(cards.painted.count(1000));
  EXPECT_EQ(filter.data(filter.index(0, model->columnOf("name"))).toString(), "Vis changée");

  // Saving a pixmap does not create missing directories.
  QDir().mkpath(ZELVORA_SCREENSHOT_DIR);
  EXPECT_TRUE(shot.save(QStringLiteral(ZELVORA_SCREENSHOT_DIR) + "/record_card_list.png"));
}

}  // namespace
}  // namespace zelvora
