// The status and type chips of the cards, read back from what the cards draw:
// each chip's text stands out from its colour at 4.5:1 or more.
#include <gtest/gtest.h>

#include <QImage>
#include <QListView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/list/record_rows.h"
#include "core/record/enumeration.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/client_card.h"
#include "presentation/core/components/facture_card.h"
#include "presentation/gestion_taches/widgets/tache_card.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

class StatusChipsTest : public test::WidgetTest {
 protected:
  // One card drawn in a list, as the page shows it.
  template <class R>
  QImage drawn(R record, const std::function<void(QListView*)>& install) {
    auto* model = makeRecordListModel<R>(window.get());
    model->setRecords(std::vector<R>{std::move(record)});
    auto* view = new QListView(window.get());
    view->setModel(model);
    install(view);
    view->setGeometry(0, 0, 520, 400);
    view->show();
    test::settle();
    // Drawn three times finer, so that the strokes of small text cover whole pixels.
    QImage image(view->viewport()->size() * 3, QImage::Format_ARGB32);
    image.setDevicePixelRatio(3);
    image.fill(Qt::white);
    view->viewport()->render(&image);
    delete view;
    return image;
  }

  // The chip is where the card shows `chip` (over the white of the card); its
  // text is the pixel farthest from that colour inside it.
  static double chipContrast(const QImage& image, const QColor& chip) {
    const QColor ground = composedOver(chip, Qt::white);
    const auto near = [&](const QColor& c) {
      return std::abs(c.red() - ground.red()) <= 6 && std::abs(c.green() - ground.green()) <= 6 &&
             std::abs(c.blue() - ground.blue()) <= 6;
    };
    QRect box;
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (!near(image.pixelColor(x, y))) continue;
        box |= QRect(x, y, 1, 1);
        ++found;
      }
    }
    if (found < 900) return 0;
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        QColor c = image.pixelColor(x, y);
        c.setAlpha(255);
        best = std::max(best, contrastRatio(c, ground));
      }
    }
    return best;
  }
};

TEST_F(StatusChipsTest, EveryChipsTextReadsOnItsColour) {
  for (const FactureStatus status : enumValues<FactureStatus>()) {
    const Facture f{.id = 1, .factureStatus = status};
    const QImage image =
        drawn(f, [](QListView* v) { (new FactureCard(false, v))->installOn(v); });
    EXPECT_GE(chipContrast(image, FactureCard::statusColor(f)), 4.5)
        << FactureCard::statusLabel(f).toStdString();
  }
  for (const TacheStatus status : enumValues<TacheStatus>()) {
    const Tache t{.id = 1, .label = "Pose", .tacheStatus = status};
    const QImage image =
        drawn(t, [](QListView* v) { (new TacheCard({}, "/plannings", v))->installOn(v); });
    EXPECT_GE(chipContrast(image, card_paint::badgeColor(TacheCard::statusLabel(t))), 4.5)
        << TacheCard::statusLabel(t).toStdString();
  }
  for (const ClientType type : enumValues<ClientType>()) {
    const Client c{.id = 1, .nomComplet = "Awa", .clientType = type};
    const QImage image = drawn(c, [](QListView* v) { (new ClientCard(false, v))->installOn(v); });
    EXPECT_GE(chipContrast(image, ClientCard::typeColor(type)), 4.5) << enumLabel(type);
  }
}

}  // namespace
}  // namespace zelvora
