/*
 * Puts a forwarding layer over the real invoice repository and builds a test fixture on top of it.
 * Tests seed records with invoice() and receipt(), which write straight to the database, then open
 * a page by its route and act on its cards by mouse. The pages reach their invoices through the
 * wrapped repository, registered in the service locator under its interface, while the fixture
 * keeps the concrete pointer so a test can refuse writes or read the counters. Zone and clock are
 * held as members, so they last as long as the fixture object.
 */
#pragma once

// The cash desk and the invoices page over a real local database and the
// loopback backend, a fixed clock in a fixed zone, two sellers of one
// structure, and an invoice repository that can be told to refuse writes.

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <memory>

#include "core/clock.h"
#include "domain/providers/facture_repository_impl.h"
#include "presentation/core/components/facture_list_card.h"
#include "presentation/core/toast_bar.h"
#include "presentation/core/toast_queue.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/components/facture_list.h"
#include "app/feature_pages.h"
#include "presentation/main/menu_fixture.h"
#include "support/tz.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Must be a plain string literal, because shoot() joins it to "/" at compile time inside
// QStringLiteral. The default is relative, so it resolves against the working directory.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora::test {

// The device's invoice repository, whose writes fail while `failWrites` is set.
class RefusingFactureRepository final : public FactureRepository {
 public:
  // Read again at every insert, update and remove, so a test can seed and load normally, turn it
  // on for one action and turn it off afterwards.
  bool failWrites = false;

  QCoro::Task<> sync(std::int64_t id) override { return inner->sync(id); }
  std::vector<Facture> storedRecords(const std::vector<std::int64_t>& ids) override {
    return inner->storedRecords(ids);
  }
  QCoro::Task<std::int64_t> insertFactureVente(Facture& f, std::vector<Equipement>& s,
                                               const price::Rates& r) override {
    return inner->insertFactureVente(f, s, r);
  }
  // `ratesAsked` counts the asks: each is an invoice's lines worked out for its card or document.
  std::optional<price::Rates> saleRatesOf(std::int64_t id) const override {
    ++ratesAsked;
    return inner->saleRatesOf(id);
  }
  // Mutable because saleRatesOf is const. It is a running total that is not reset here, so a test
  // keeps an earlier value and compares against it.
  mutable int ratesAsked = 0;
  QCoro::Task<std::vector<Facture>> findAllFactures() override { return inner->findAllFactures(); }
  std::optional<Facture> findFactureById(std::int64_t id) const override {
    return inner->findFactureById(id);
  }
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetween(
      DateTime s, DateTime e, Reading r = Reading::AfterPull) override {
    return inner->findAllFacturesByCreateDateBetween(s, e, r);
  }
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenByUser(
      DateTime s, DateTime e, std::int64_t u, Reading r = Reading::AfterPull) override {
    return inner->findAllFacturesByCreateDateBetweenByUser(s, e, u, r);
  }
  // The device's rows; `built` counts the records built for them.
  QCoro::Task<ListRows<Facture>> findFactureRowsByCreateDateBetween(
      DateTime s, DateTime e, std::optional<std::int64_t> u,
      Reading r = Reading::AfterPull) override {
    ListRows<Facture> rows = co_await inner->findFactureRowsByCreateDateBetween(s, e, u, r);
    // The inner reader is moved into the closure before the wrapper takes its place, so the call
    // below reaches the inner one instead of itself. The closure holds `this`, so the rows must
    // not be read once this repository is gone.
    rows.read = [this, read = std::move(rows.read)](const std::vector<std::int64_t>& ids) {
      std::vector<Facture> found = read(ids);
      // Counts the records returned, not the ids asked for: three ids with two records found add
      // 2.
      built += static_cast<int>(found.size());
      return found;
    };
    co_return rows;
  }
  int built = 0;
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndStatus(
      DateTime s, DateTime e, FactureStatus st) override {
    return inner->findAllFacturesByCreateDateBetweenAndStatus(s, e, st);
  }
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndStatusByUserId(
      DateTime s, DateTime e, FactureStatus st, std::int64_t u) override {
    return inner->findAllFacturesByCreateDateBetweenAndStatusByUserId(s, e, st, u);
  }
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndPasToutPaye(
      DateTime s, DateTime e) override {
    return inner->findAllFacturesByCreateDateBetweenAndPasToutPaye(s, e);
  }
  QCoro::Task<std::vector<Facture>> findAllFacturesByCreateDateBetweenAndPasToutPayeByUserId(
      DateTime s, DateTime e, std::int64_t u) override {
    return inner->findAllFacturesByCreateDateBetweenAndPasToutPayeByUserId(s, e, u);
  }

 protected:
  QCoro::Task<std::int64_t> insert(Facture& f) override {
    // There is no co_await or co_return here, so this is an ordinary function and the exception
    // leaves the call itself, before any task exists and before `inner` is touched. The stored
    // record stays as it was.
    if (failWrites) throw std::runtime_error("write refused");
    return inner->insertFacture(f);
  }
  QCoro::Task<std::int64_t> update(Facture& f) override {
    if (failWrites) throw std::runtime_error("write refused");
    return inner->updateFacture(f);
  }
  QCoro::Task<bool> remove(Facture& f) override {
    if (failWrites) throw std::runtime_error("write refused");
    return inner->deleteFacture(f);
  }

 private:
  std::shared_ptr<FactureRepositoryImpl> inner = std::make_shared<FactureRepositoryImpl>();
};

class PaymentsFixture : public MenuFixture {
 protected:
  static constexpr std::int64_t kPaulId = 2;

  // Wednesday 13 March 2024, 14:30 in Douala (UTC+1, no summer time).
  static DateTime now() { return DateTime::local(2024, 3, 13, 14, 30); }

  // The locator and `repository` share one object, so a flag set through the fixture acts on the
  // repository the pages look up.
  void putRepositories() override {
    repository = std::make_shared<RefusingFactureRepository>();
    ServiceLocator::instance().put<FactureRepository>(repository);
  }

  // The base runs first, since the registry, state and database used below belong to it.
  void SetUp() override {
    MenuFixture::SetUp();
    registerFeaturePages(registry);
    state->currentStructure->tva = 18.0;
    for (UserAccount u : {UserAccount{.id = kUserId, .apiObjetId = kAccount,
                                      .structureId = kStructureId, .firstName = "Awa",
                                      .lastName = "Ndiaye", .role = UserRole::MANAGER},
                          UserAccount{.id = kPaulId, .apiObjetId = kAccount,
                                      .structureId = kStructureId, .firstName = "Paul",
                                      .lastName = "Ekane", .role = UserRole::EMPLOYER}}) {
      db->collection<UserAccount>().put(u);
    }
  }

  // phone() sets a platform kind that is not tied to this object, so it is cleared here or the
  // next test would inherit it. Clearing does no harm when phone() was not called.
  void TearDown() override {
    Platform::setKind(std::nullopt);
    MenuFixture::TearDown();
  }

  // The rate is set after signIn, so it holds for whichever structure is current once the role has
  // changed.
  void as(UserRole role) {
    signIn(role);
    state->currentStructure->tva = 18.0;
  }
  void open(const std::string& route) {
    router->push(route);
    idle();
  }
  void desktop() {
    window->resize(851, 650);
    pages->setGeometry(window->rect());
  }
  // The kind is set before the resize, so code reacting to the new size already sees a phone.
  // desktop() leaves the kind alone.
  void phone() {
    Platform::setKind(PlatformKind::phone);
    window->resize(400, 780);
    pages->setGeometry(window->rect());
  }

  // The status follows from the amounts: with a total of 10000, a rest of 0 gives PAYE, 4000 gives
  // AVANCES and 10000 gives NON_PAYE. A total of 0 with a rest of 0 counts as PAYE, because the
  // rest is tested first. One history entry is added in all cases; for a rest of 4000 it records
  // 6000 paid.
  Facture invoice(std::int64_t id, double total, double rest, DateTime at,
                  std::int64_t seller = kUserId) {
    Facture f{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
              .reference = "FAC" + std::to_string(id), .vendeurId = seller,
              .montantTotal = total, .resteApayer = rest,
              .factureStatus = rest <= 0 ? FactureStatus::PAYE
                               : rest < total ? FactureStatus::AVANCES
                                              : FactureStatus::NON_PAYE,
              .payementType = PayementType::ESPECE, .createAt = at, .updateAt = at};
    f.client = std::make_shared<ClientEmbedded>(ClientEmbedded{.nomComplet = "Jean Mballa"});
    auto first = std::make_shared<PayementHistorieEmbedded>(PayementHistorieEmbedded{
        .montantTotal = total, .montantPaye = total - rest, .montantRestant = rest,
        .payedAt = at});
    f.payementHistorie =
        std::make_shared<std::vector<std::shared_ptr<PayementHistorieEmbedded>>>(
            std::vector{first});
    db->collection<Facture>().put(f);
    return f;
  }
  // Receipts go into the same collection as invoices, so a test using both needs distinct ids
  // across them.
  Facture receipt(std::int64_t id, double total, DateTime at, std::int64_t seller = kUserId) {
    Facture f{.id = id, .apiObjetId = kAccount, .structureId = kStructureId,
              .reference = "REC" + std::to_string(id), .recetteDescription = "Versement",
              .vendeurId = seller, .depositaireId = kPaulId, .montantTotal = total,
              .resteApayer = 0.0, .remise = 0.0, .factureStatus = FactureStatus::PAYE,
              .createAt = at, .updateAt = at};
    f.vendeur = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{
        .id = seller, .firstName = "Awa", .lastName = "Ndiaye", .role = UserRole::MANAGER});
    f.depositaire = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{
        .id = kPaulId, .firstName = "Paul", .lastName = "Ekane", .role = UserRole::EMPLOYER});
    db->collection<Facture>().put(f);
    return f;
  }
  // The title of the toast that shows ("" for none); every toast is closed.
  static QString takeToast() {
    ToastBar* bar = ToastQueue::instance().current();
    auto* title = bar ? bar->findChild<QLabel*>(QStringLiteral("title")) : nullptr;
    const QString text = title ? title->text() : QString();
    // The text is copied out before the queue is cleared, and clearing keeps a later call from
    // reading this toast again.
    ToastQueue::instance().clear();
    return text;
  }
  // Reads the database directly, past the repository, so it shows what was really written, for
  // instance after a refused write.
  std::optional<Facture> stored(std::int64_t id) { return db->collection<Facture>().get(id); }

  // The ids of the records a list shows, in order.
  static std::vector<std::int64_t> shownIds(FactureList* list) {
    std::vector<std::int64_t> ids;
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      ids.push_back(*RecordListModel::recordAt<Facture>(list->model()->index(r, 0))->id);
    }
    return ids;
  }
  // Clicks an action of the card of the record with that id.
  static void clickAction(FactureList* list, std::int64_t id, const QString& action) {
    QListView* view = list->listView();
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      const QModelIndex index = list->model()->index(r, 0);
      if (RecordListModel::recordAt<Facture>(index)->id != id) continue;
      // Scrolling and settling come before the rectangle is asked for, because it is in viewport
      // coordinates and the click must land inside the viewport.
      view->scrollTo(index);
      settle();
      const QRect at = list->cards()->actionRect(view, index, action);
      // A failed assertion leaves this helper but not the calling test, which carries on with its
      // next statement.
      ASSERT_FALSE(at.isEmpty()) << action.toStdString();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
      settle();
      return;
    }
    FAIL() << "no card " << id;
  }
  // Does not scroll. The result is empty both when the list lacks the record and when its card
  // does not offer the action, so check that the record is listed before relying on an empty one.
  static QRect actionOf(FactureList* list, std::int64_t id, const QString& action) {
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      const QModelIndex index = list->model()->index(r, 0);
      if (RecordListModel::recordAt<Facture>(index)->id == id) {
        return list->cards()->actionRect(list->listView(), index, action);
      }
    }
    return {};
  }
  // Works for a field with either kind of editor. The old text is cleared first, then the new text
  // arrives as key events, so the field's input handling runs as it would for a user.
  static void type(XTextFieldText* field, const QString& text) {
    QWidget* editor = field->lineEdit() ? static_cast<QWidget*>(field->lineEdit())
                                        : static_cast<QWidget*>(field->textEdit());
    field->lineEdit() ? field->lineEdit()->clear() : field->textEdit()->clear();
    QTest::keyClicks(editor, text);
  }
  static void shoot(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(ZELVORA_SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(ZELVORA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
  }

  std::shared_ptr<RefusingFactureRepository> repository;
  // Must stay declared before `clock`: members are initialised in declaration order, and now()
  // builds a local time. With the zone in place 14:30 means 13:30 UTC; in the machine's own zone
  // it could be another instant.
  ScopedTz tz{"Africa/Douala"};
  ScopedClock clock{now()};
};

}  // namespace zelvora::test
