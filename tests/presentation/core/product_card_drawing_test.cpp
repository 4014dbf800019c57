// The product card keeps what it works out (figures, wrapped lines, bars)
// between frames: drawn from what it keeps, it shows the same pixels as a
// card drawn afresh, and a product, a session or a width that changed is
// never drawn with what was kept before.
#include <gtest/gtest.h>

#include <QImage>
#include <QListView>
#include <functional>
#include <memory>

#include "core/list/record_rows.h"
#include "domain/models/equipement.h"
#include "domain/providers/session_state.h"
#include "presentation/core/components/equipement_card.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

class ProductCardDrawingTest : public test::WidgetTest {
 protected:
  // The session belongs to the whole process, so its structure is copied before the test puts its
  // own in place, and TearDown puts the copy back. The tax rate and the currency start from known
  // values here, which the session cases then move away from.
  void SetUp() override {
    WidgetTest::SetUp();
    saved = *SessionState::shared()->currentStructure;
    Structure s;
    s.id = 1;
    s.tva = 19.25;
    s.margeProduit = 10;
    SessionState::shared()->updateSessionStructureInfo(s);
    session->currency = "XAF";
  }
  void TearDown() override {
    SessionState::shared()->updateSessionStructureInfo(saved);
    WidgetTest::TearDown();
  }

  static Equipement product() {
    Equipement e;
    e.id = 41;
    e.codeBar = "6001234500017";
    e.name = "Câble souple modèle 41";
    e.description = "Article de quincaillerie, rayon 7, vendu au mètre";
    e.unite = "m";
    e.prix = 1250;
    e.qteInitial = 100;
    // With 64 left and the alert at 10, the case that leaves 4 crosses the alert as well as
    // changing the figure.
    e.qteRestante = 64;
    e.qteAlertStock = 10;
    e.equipementType = EquipementType::PRODUIT;
    return e;
  }

  // One product listed with its card in a view `width` wide.
  struct Shown {
    std::unique_ptr<QListView> view;
    RecordListModel* model = nullptr;
  };
  // The unique_ptr deletes the view at the end of each case, which also takes it out of the window
  // it is a child of. Use `model` only while `view` lives.
  Shown show(const Equipement& e, int width) {
    Shown shown;
    shown.view = std::make_unique<QListView>();
    shown.view->setParent(window.get());
    shown.view->resize(width, 260);
    shown.model = makeRecordListModel<Equipement>(shown.view.get());
    shown.model->setRecords(std::vector<Equipement>{e});
    shown.view->setModel(shown.model);
    auto* card = new EquipementCard({.edit = true, .remove = true}, shown.view.get());
    card->installOn(shown.view.get());
    shown.view->show();
    shown.view->doItemsLayout();
    test::settle();
    return shown;
  }

  // Item views put off their layout after a change or a resize, so it is forced before the grab.
  // Grabbing the viewport leaves out the frame and the scroll bars.
  static QImage drawn(const Shown& shown) {
    shown.view->doItemsLayout();
    return shown.view->viewport()->grab().toImage();
  }

  Structure saved;
};

TEST_F(ProductCardDrawingTest, ACardDrawnFromWhatItKeptEqualsOneDrawnAfresh) {
  // An empty function leaves that part as it was. The view starts 520 wide, so only the last case
  // resizes it.
  const struct {
    const char* what;
    std::function<void(Equipement&)> record;           // the product saved again
    std::function<void(SessionValues&)> session;       // or the session changed
    int width;                                         // or the view resized
  } cases[] = {
      {"a new name", [](Equipement& e) { e.name = "Vis à bois tête fraisée 5 x 60"; }, {}, 520},
      {"a new price", [](Equipement& e) { e.prix = 98'000; }, {}, 520},
      {"stock sold down to the alert",
       [](Equipement& e) { e.qteRestante = 4; }, {}, 520},
      {"another code", [](Equipement& e) { e.codeBar = "42"; }, {}, 520},
      {"another tax rate", {},
       [](SessionValues&) { SessionState::shared()->currentStructure->tva = 5.5; }, 520},
      {"another currency", {}, [](SessionValues& s) { s.currency = "EUR"; }, 520},
      {"a narrower view", {}, {}, 380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double tva = *SessionState::shared()->currentStructure->tva;
    Equipement e = product();
    const Shown kept = show(e, 520);
    const QImage before = drawn(kept);
    ASSERT_TRUE(drawn(kept) == before) << "drawn twice from what it kept";

    if (c.record) {
      c.record(e);
      // The id is still 41, so the record is replaced in the model the card already draws from.
      kept.model->upsert(e);
    }
    if (c.session) c.session(*session);
    kept.view->resize(c.width, kept.view->height());
    const QImage after = drawn(kept);
    // Made after the change, from the changed `e` and under the same session, so both cards must
    // show the same values.
    const Shown fresh = show(e, c.width);
    // Without this check, a change that shows nowhere would let the next comparison pass with
    // stale pixels.
    EXPECT_FALSE(after == before) << "the change shows on the card";
    EXPECT_TRUE(after == drawn(fresh)) << "drawn from what was kept for the old values";

    // Put back only after the fresh card is drawn, so that the next case starts from the same
    // session.
    SessionState::shared()->currentStructure->tva = tva;
    session->currency = "XAF";
  }
}

}  // namespace
}  // namespace zelvora
