#pragma once

// The point of sale's screen over the vente ground: a catalogue in the
// store, the screen placed in the window, and cameras that are fed pictures.

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <QSortFilterProxyModel>

#include "core/list/record_list_filter.h"
#include "core/list/record_list_model.h"
#include "domain/store/category_schema.h"
#include "platform/barcode_scan/image_feed_scanner.h"
#include "presentation/core/components/sale_card.h"
#include "presentation/core/x_text_search.h"
#include "presentation/vente/vente_fixture.h"
#include "presentation/vente/vente_screen.h"
#include "support/card_clicks.h"
#include "support/run_task.h"

namespace zelvora::test {

class VenteScreenFixture : public VenteFixture {
 protected:
  void SetUp() override {
    VenteFixture::SetUp();
    ServiceLocator::instance().put<BarcodeScannerSource>(
        std::make_shared<BarcodeScannerSource>(BarcodeScannerSource{[this](QObject* parent) {
          auto* scanner = new ImageFeedScanner(parent);
          cameras.push_back(scanner);
          return scanner;
        }}));
  }

  // The catalogue a seller finds: two products (one with a barcode), one
  // service, and a category of each kind.
  void stock() {
    Equipement robe = stored(1, 1000, 5, EquipementType::PRODUIT, std::string("6001"));
    robe.name = "Robe rouge";
    robe.categoryId = 501;
    db->collection<Equipement>().put(robe);
    Equipement pagne = stored(2, 2000, 3);
    pagne.name = "Pagne wax";
    db->collection<Equipement>().put(pagne);
    Equipement couture = stored(3, 5000, 0, EquipementType::SERVICE);
    couture.name = "Couture sur mesure";
    couture.categoryId = 502;
    db->collection<Equipement>().put(couture);
    for (const auto& [id, titre, type] :
         {std::tuple{501, "Robes", CategoryType::PRODUIT}, std::tuple{502, "Ateliers", CategoryType::SERVICE}}) {
      Category category{.id = id,
                                              .apiObjetId = kAccount,
                                              .structureId = kStructureId,
                                              .titre = titre,
                                              .categoryType = type,
                                              .createAt = Clock::now()};
      db->collection<Category>().put(category);
    }
  }

  VenteScreen* open(QSize size = {851, 650}) {
    screen = place(new VenteScreen(vente), size);
    load();
    idle();
    return screen;
  }

  // The shown row of a catalogue item on its tab.
  QModelIndex rowOf(QListView* list, std::int64_t id) {
    QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      const QModelIndex index = model->index(r, 0);
      if (RecordListModel::recordAt<Equipement>(
              static_cast<QSortFilterProxyModel*>(model)->mapToSource(index))
              ->id == id) {
        return index;
      }
    }
    return {};
  }

  // Clicks a part of a card as the seller does.
  // `card` is the delegate `list` shows its cards with.
  void clickCard(QListView* list, SaleCard* card, std::int64_t id, const char* action) {
    const QModelIndex index = rowOf(list, id);
    ASSERT_TRUE(index.isValid()) << id;
    list->scrollTo(index);
    settle();
    ASSERT_EQ(list->itemDelegateForIndex(index), card);
    ASSERT_TRUE(test::clickCardAction(list, index, action));
    idle();
  }

  std::int64_t selected(std::int64_t id) { return catalogueItem(id)->qteSelectionne.value_or(0); }
  std::int64_t left(std::int64_t id) { return catalogueItem(id)->qteRestante.value_or(0); }

  std::vector<ImageFeedScanner*> cameras;
  VenteScreen* screen = nullptr;
};

}  // namespace zelvora::test
