/*
 * Renders the point-of-sale page inside its menu frame, at a desktop and a phone size, and saves
 * pictures of it as PNG files while checking that texts fit. Each test fills the database, builds
 * the page with framed(), drives it with clicks, and calls shoot() at the states worth keeping.
 * The fixture's window, screen and vente are shared by these steps, so their order matters: each
 * picture shows what the earlier clicks left behind. No picture is compared with a reference;
 * tests fail on a failed save, a missing widget, a wrong line count or a cut text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QScrollArea>

#include "presentation/core/app_colors.h"
#include "presentation/core/components/add_equipement_or_service.h"
#include "presentation/core/components/camera_scan_view.h"
#include "presentation/core/components/vente_libre_card.h"
#include "presentation/core/popover.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/main/menu_screen.h"
#include "presentation/vente/vente_screen_fixture.h"
#include "presentation/vente/widgets/code_bar_mode_widget.h"
#include "presentation/vente/widgets/facture_vente_pane.h"
#include "support/code128_image.h"
#include "support/geometry_checks.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Used when the build defines no directory. The path is relative, so it resolves against the
// working directory of the test run. An override must also be a string literal, since
// QStringLiteral wraps it.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora::test {
namespace {

class VenteScreenShotsTest : public VenteScreenFixture {
 protected:
  // The base set-up comes first because the lines after it use window. The palette colour is
  // painted behind the page only with autoFillBackground on. If the directory can't be made, the
  // fatal assertion keeps the test body from running.
  void SetUp() override {
    VenteScreenFixture::SetUp();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, AppColors::bgColor.toQColor());
    window->setPalette(palette);
    ASSERT_TRUE(QDir().mkpath(dir));
  }

  // A catalogue with longer names and a cart of three lines.
  void fill() {
    stock();
    Equipement long1 = stored(4, 35000, 12, EquipementType::PRODUIT, std::string("6002"));
    long1.name = "Ensemble brodé trois pièces en bazin riche, coloris indigo";
    long1.description = "Taille unique, finitions main, livré avec housse";
    long1.unite = "pce";
    // long1 is a local copy, so the new texts reach the database only through this put.
    db->collection<Equipement>().put(long1);
    Equipement low = stored(5, 800, 1);
    low.name = "Fil à coudre";
    // One unit in stock against an alert level of 2 puts this article below its threshold.
    low.qteAlertStock = 2;
    db->collection<Equipement>().put(low);
  }

  void framed(QSize size) {
    window->resize(size);
    screen = new VenteScreen(vente);
    place(new MenuScreen(screen, vente.get(), "/devis"), size);
    load();
    idle();
  }

  // Grabs the whole window unless a widget is given. settle() runs first so that pending changes
  // are in the picture; a failed save is reported but the test goes on to its next pictures.
  void shoot(const char* name, QWidget* what = nullptr) {
    settle();
    const QString path = dir + "/" + name + ".png";
    EXPECT_TRUE((what ? what : window.get())->grab().save(path)) << path.toStdString();
  }

  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
};

TEST_F(VenteScreenShotsTest, DesktopWithACart) {
  fill();
  framed({851, 650});
  clickCard(screen->productList(), screen->productCard(), 1, "plus");
  // Two clicks on the same product make one line of two units. With product 1 and the free-sale
  // item below, the cart has the three lines asserted later.
  clickCard(screen->productList(), screen->productCard(), 4, "plus");
  clickCard(screen->productList(), screen->productCard(), 4, "plus");
  vente->currentVenteLibre.update([](Equipement& e) {
    e.name = "Retouche ourlet";
    e.prix = 1500;
    e.qteSelectionne = 1;
  });
  vente->addVenteLibre();
  idle();
  // Out of stock: the message shows under the quantity field.
  clickCard(screen->productList(), screen->productCard(), 2, "quantity");
  // The 9 is only typed and "ajouter" is not clicked, so the cart keeps its three lines.
  QTest::keyClicks(screen->productCard()->activeEditor(), "9");
  ASSERT_EQ(screen->pane()->lineCount(), 3);
  // A tab's label may break after its slash; each line fits.
  for (int i = 0; i < screen->tabCount(); ++i) {
    QPushButton* tab = screen->tab(i);
    for (const QString& line : tab->text().split('\n')) {
      EXPECT_LE(tab->fontMetrics().horizontalAdvance(line), tab->width()) << line.toStdString();
    }
  }
  shoot("vente_desktop_cart");
  // The invoice pane's texts show whole (it scrolls): its unit prices give way, its buttons wrap.
  std::vector<std::string> paneCut;
  for (const QWidget* w : screen->pane()->findChildren<QWidget*>()) {
    // isVisibleTo ignores whether the pane itself is on show, and still counts widgets scrolled
    // out of view; hidden or zero-sized ones are skipped.
    if (!w->isVisibleTo(screen->pane()) || w->size().isEmpty()) continue;
    if (std::string over = overflow(w); !over.empty()) paneCut.push_back(over);
  }
  EXPECT_TRUE(paneCut.empty()) << joined(paneCut);
  for (int i = 0; i < 4; ++i) {
    auto* button = screen->pane()->findChild<XButton*>(QStringLiteral("factureButton%1").arg(i));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->labelWhole()) << button->label().toStdString();
  }

  // The add-item popover, and the free-sale tab.
  QTest::mouseClick(screen->addItem()->anchor(), Qt::LeftButton);
  ASSERT_TRUE(screen->addItem()->popover());
  shoot("vente_add_item_popover");
  screen->addItem()->popover()->dismiss();
  QTest::mouseClick(screen->tab(2), Qt::LeftButton);
  shoot("vente_free_sale_card");
  const auto cut = cutControls(screen->venteLibreCard());
  EXPECT_TRUE(cut.empty()) << joined(cut);
}

TEST_F(VenteScreenShotsTest, PhonePagesAndCameraView) {
  // Set before framed(), so that the page is built for a phone.
  Platform::setKind(PlatformKind::phone);
  fill();
  framed({390, 844});
  clickCard(screen->productList(), screen->productCard(), 4, "plus");
  clickCard(screen->productList(), screen->productCard(), 1, "plus");
  shoot("vente_phone_catalogue");
  // The search hint and the scan button's label show whole at a phone's width.
  for (QWidget* part : {screen->findChild<QWidget*>(QStringLiteral("venteSearch")),
                        static_cast<QWidget*>(screen->scanModes()->button())}) {
    ASSERT_NE(part, nullptr);
    std::vector<std::string> problems;
    for (const QWidget* w : part->findChildren<QWidget*>()) {
      if (std::string over = overflow(w); !over.empty() && w->isVisible()) problems.push_back(over);
    }
    // findChildren leaves out the part itself, so it is checked separately.
    if (std::string over = overflow(part); !over.empty()) problems.push_back(over);
    EXPECT_TRUE(problems.empty()) << joined(problems);
  }
  screen->showStripPage(1);
  shoot("vente_phone_invoice");
  std::vector<std::string> paneCut;
  for (const QWidget* w : screen->pane()->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(screen->pane()) || w->size().isEmpty()) continue;
    if (std::string over = overflow(w); !over.empty()) paneCut.push_back(over);
  }
  EXPECT_TRUE(paneCut.empty()) << joined(paneCut);
  screen->showStripPage(0);
  QTest::mouseClick(screen->scanModes()->button(), Qt::LeftButton);
  shoot("vente_phone_scan_modes");
  QTest::mouseClick(screen->scanModes()->phoneSaleButton(), Qt::LeftButton);
  settle();
  // back() on an empty vector is undefined, so the test stops here if no camera was opened.
  ASSERT_FALSE(cameras.empty());
  // 6002 is the barcode fill() gave to product 4, which already has one unit in the cart.
  cameras.back()->feed(code128Image("6002"));
  idle();
  shoot("vente_camera_scan_view");
}

}  // namespace
}  // namespace zelvora::test
