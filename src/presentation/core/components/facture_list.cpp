/*
 * Shows a list of invoices with a period filter and turns the buttons on its cards into payments
 * and deletions. The constructor wires a loop: choosing a period writes it to the controller and
 * starts a load, the loaded records go into the controller's rows, and a sorting filter over those
 * rows feeds the page. Payments and deletions go back to the controller as detached tasks that
 * carry their own copy of the invoice. The controller is shared with the caller, so callbacks that
 * may run late hold a guarded pointer and check it first.
 */
#include "presentation/core/components/facture_list.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "core/detached_task.h"
#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/platform.h"
#include "domain/models/console_text.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/facture_card.h"
#include "presentation/core/components/facture_list_card.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/period_filter.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/components/facture_payement_controller.h"
#include "presentation/core/components/payement_dialog.h"

namespace zelvora {
namespace {

// The parameters are taken by value because the coroutine can suspend after its caller has
// returned: references to the dialog's entry or to the invoice could dangle by then. A controller
// already destroyed when the task starts makes it a no-op.
QCoro::Task<> pay(QPointer<FacturePayementController> c, Facture facture,
                  PayementHistorieEmbedded entry, bool withFacture) {
  if (c) co_await c->newPayementFacture(std::move(facture), std::move(entry), withFacture);
}

QCoro::Task<> remove(QPointer<FacturePayementController> c, Facture facture) {
  if (c) co_await c->deletedFacture(std::move(facture));
}

}  // namespace

QSize FactureList::screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(400, 800);
}

QHBoxLayout* FactureList::pageRow(QWidget* page, FactureList* list) {
  if (Platform::isPhone()) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(list, 1);
    return nullptr;
  }
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(12);
  return row;
}

QWidget* FactureList::sidePanel(QWidget* page) {
  auto* panel = new QWidget(page);
  panel->setObjectName(QStringLiteral("recettePanel"));
  panel->setAttribute(Qt::WA_StyledBackground);
  // The selector names this one widget. A bare background rule would also apply to the widgets
  // placed inside the panel.
  panel->setStyleSheet(
      QStringLiteral("#recettePanel { background: #FDFDFE; border-radius: 10px; }"));
  return panel;
}

// The empty title passed on is what turns the side panel off in the main constructor.
FactureList::FactureList(std::shared_ptr<FacturePayementController> controller, Router* router,
                         QSize screenSize, bool logOnPay, QWidget* parent)
    : FactureList(std::move(controller), router, screenSize, logOnPay, QString(), parent) {}

// From here on only controller_ may be used: the parameter has been moved from and is null in the
// body.
FactureList::FactureList(std::shared_ptr<FacturePayementController> controller, Router* router,
                         QSize screenSize, bool logOnPay, const QString& sideTitle,
                         QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      screenSize_(screenSize),
      logOnPay_(logOnPay) {
  setObjectName(QStringLiteral("FactureList"));
  // Newest change first, as loaded; a record stored since takes its place
  // (sorted on the change times the rows hold: no record built).
  shown_ = new RecordListFilter(controller_->rows, this);
  shown_->sortBy(QStringLiteral("updateAt"), Qt::DescendingOrder);
  page_ = new ListPage(controller_.get(), shown_, nullptr, {}, sideTitle,
                       ListPage::Layout{.sidePanel = !sideTitle.isEmpty()}, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(page_);

  auto* filters = new QWidget;
  auto* filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(0, 0, 0, 0);
  filterColumn->setSpacing(8);
  std::vector<DropDownItem<int>> items;
  for (const Period& p : kPeriods) {
    // The length is passed along with the data, so the label need not end with a null character.
    items.push_back(DropDownItem<int>::text(
        p.id, QString::fromUtf8(p.label.data(), static_cast<qsizetype>(p.label.size()))));
  }
  // A guarded pointer rather than the shared one, so that the callbacks below do not keep the
  // controller alive; each must test it before use.
  QPointer<FacturePayementController> c(controller_.get());
  auto* period = new XDropDownSimple<int>(
      std::move(items), controller_->selectedPeriod(),
      [c](const int& id) {
        if (!c) return;
        // The chosen id serves as an index, so each Period's id must equal its position in
        // kPeriods: the entry with id 2 has to be the third one. Reordering the table without
        // renumbering it would log the wrong label, and an id past the end would read outside it.
        const Period& p = kPeriods[static_cast<std::size_t>(id)];
        logLine("{id: " + std::to_string(id) + ", label: " + std::string(p.label) + "}");
        // Stored before the load starts, so that the new choice is already in place when
        // getAllFacture() runs.
        c->selectedPeriod = id;
        startDetached(c->getAllFacture(), "getAllFacture");
      },
      {}, filters);
  period->setObjectName(QStringLiteral("period"));
  period->setFixedHeight(45);
  filterColumn->addWidget(period);
  if (Platform::isPhone()) {
    QPointer<Router> r = router;
    XButton* add = XButton::primary(
        [r] {
          if (r) r->push("/factures/create");
        },
        QStringLiteral("Ajouter une recette"), {.fontSize = 12, .height = 40});
    add->setObjectName(QStringLiteral("addRecette"));
    filterColumn->addWidget(add);
  }
  page_->setFilterRow(filters);

  QListView* list = page_->listView();
  list->setObjectName(QStringLiteral("factures"));
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* cards = new FactureListCard(true, this);
  cards->install(list);
  connect(cards, &ActionCardDelegate::actionTriggered, this,
          [this, c, list](const QString& action, const QModelIndex& index, const QRect& rect) {
            const Facture* f = RecordListModel::recordAt<Facture>(index);
            if (!f || !c) return;
            // The row's record may be replaced by a reload while a dialog is open, so the
            // callbacks work on a copy and not on the pointer.
            const Facture facture = *f;
            // Other action names do nothing here; "print" and "picture" are run by
            // FactureListCard::act().
            if (action == QLatin1String("pay")) {
              nouveauPayement(facture);
            } else if (action == QLatin1String("delete")) {
              // Nothing is deleted at this point: the task starts only when the confirmation calls
              // back.
              confirmation_ = openDeleteConfirmation(cardAnchor(list, rect), [c, facture] {
                startDetached(remove(c, facture), "deletedFacture");
              });
            }
          });

  // A controller that loads rows on demand fills them itself.
  if (!controller_->rowsOnDemand()) {
    // The filter reads controller_->rows, so replacing the records there is enough to change the
    // cards; the sort order is applied by the filter, not here.
    controller_->listFactureDisplay.bind(this, [this](const ObservableList<Facture>& shown) {
      for (const Facture& f : shown) FacturePayementController::logDepositaire(f);
      controller_->rows->setRecords(shown.items());
    });
  }
  // The page has no search field to hold the focus: End and Home scroll the
  // cards while it shows, unless a field that takes them has the focus.
  for (const auto& [key, end] : {std::pair{Qt::Key_End, true}, std::pair{Qt::Key_Home, false}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    // The list is the context object, so the connection ends with it. The lambda copies `end`,
    // since the pair it comes from is gone after the loop.
    connect(shortcut, &QShortcut::activated, list, [list, end = end] {
      if (end) {
        list->scrollToBottom();
      } else {
        list->scrollToTop();
      }
    });
  }
  // The flag's value is ignored, only its change counts. The layout is redone before the repaint
  // because a card's height can change with its invoice; a repaint alone would keep the old
  // heights.
  controller_->refreshFlag.bind(this, [list](bool) {
    list->doItemsLayout();
    list->viewport()->update();
  });
}

PayementDialog* FactureList::nouveauPayement(const Facture& facture) {
  // The same test that decides whether a card shows the button, repeated because this method is
  // public and can be called without a card.
  if (!FactureCard::offersPay(facture, true)) return nullptr;
  if (logOnPay_) logLine("payementHistorie 00 " + consoleText(facture));
  QPointer<FacturePayementController> c(controller_.get());
  return PayementDialog::open(
      this, screenSize_, facture,
      [c, facture](const PayementHistorieEmbedded& entry, bool withFacture) {
        startDetached(pay(c, facture, entry, withFacture), "newPayementFacture");
      });
}

QListView* FactureList::listView() const { return page_->listView(); }

// Relies on the constructor giving the delegate this widget as its direct parent.
FactureListCard* FactureList::cards() const {
  return findChild<FactureListCard*>(QString(), Qt::FindDirectChildrenOnly);
}

// This is the sorted filter, so its row numbers can differ from those of controller_->rows.
QAbstractItemModel* FactureList::model() const { return shown_; }

bool FactureList::showsNoData() const { return !page_->showsList(); }

QWidget* FactureList::openConfirmation() const { return confirmation_; }

// Found by the object name set in the constructor: the two must change together, as for the period
// drop-down.
XButton* FactureList::addButton() const {
  return findChild<XButton*>(QStringLiteral("addRecette"));
}

// Asked for as the base class, since a class template cannot have the Q_OBJECT data that findChild
// uses to tell types apart.
XDropDownBase* FactureList::periodDropDown() const {
  return findChild<XDropDownBase*>(QStringLiteral("period"));
}

}  // namespace zelvora
