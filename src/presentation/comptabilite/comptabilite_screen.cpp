/*
 * Builds the accounting dashboard once, then refills it from its controller. The constructor
 * creates the rows and panels, places them with arrange and fills them with refreshAll, which runs
 * again whenever the controller's refresh flag changes. Resizing only moves the same widgets
 * between one and two columns. The period and user filters write their choice into the controller
 * and start a reload, and a page opened from here does so too when it closes with a result.
 */
#include "presentation/comptabilite/comptabilite_screen.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <functional>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "presentation/core/components/global_stats.h"
#include "presentation/core/components/latest_records.h"
#include "presentation/comptabilite/widgets/select_user_account_nulable.h"
#include "presentation/comptabilite/widgets/stock_stats_details.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/date_format.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/router.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_search.h"

namespace zelvora {
namespace {

// The length is passed along because a string_view need not end in a null byte.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: #E3E3E3"));
  return line;
}

// Wraps `content` so that it follows the available width and scrolls only vertically. The area
// takes ownership of the content, so whatever is still inside when the area is deleted goes with
// it; arrange has to move its lasting widgets out first.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidget(content);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  return area;
}

// The panel's content, or the empty view when it has nothing to show.
class Switch final : public QWidget {
 public:
  // The layout makes both views children of this widget. Neither is hidden until refreshAll first
  // calls showEmpty.
  Switch(QWidget* content, QWidget* empty, QWidget* parent)
      : QWidget(parent), content_(content), empty_(empty) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content_);
    column->addWidget(empty_);
  }
  void showEmpty(bool empty) {
    content_->setVisible(!empty);
    empty_->setVisible(empty);
  }

 private:
  QWidget* content_;
  QWidget* empty_;
};

}  // namespace

// The controller must not be null, as it is dereferenced during construction; a null router only
// makes openPage do nothing.
ComptabiliteScreen::ComptabiliteScreen(std::shared_ptr<ComptabiliteController> controller,
                                       std::shared_ptr<UserAccountServices> users, Router* router,
                                       QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), users_(std::move(users)), router_(router) {
  setObjectName(QStringLiteral("ComptabiliteScreen"));
  const bool phone = Platform::isPhone();

  // These widgets start without a parent: the panels adopt the agenda and the lists, and arrange
  // adopts the figures and the stock.
  stats_ = new GlobalStats();
  stock_ = new StockStatsDetails();
  agenda_ = new QWidget();
  agenda_->setObjectName(QStringLiteral("agenda"));
  new QVBoxLayout(agenda_);
  agenda_->layout()->setContentsMargins(0, 0, 0, 0);
  depenses_.records = new LatestRecords(true);
  recettes_.records = new LatestRecords(false);

  agendaPanel_ =
      panel(QStringLiteral("AGENDA - En cours aujourd'hui"), "/plannings", agenda_, 180);
  presencePanel_ = panel(QStringLiteral("Presence"), "/employers", presencePanel(), 180);
  depenses_.shown = new Switch(depenses_.records, new NoDataWidget(controller_.get()), nullptr);
  recettes_.shown = new Switch(recettes_.records, new NoDataWidget(controller_.get()), nullptr);
  depenses_.panel =
      panel(QStringLiteral("Dernieres depenses").toUpper(), "/depenses", depenses_.shown);
  recettes_.panel =
      panel(QStringLiteral("Dernieres recettes").toUpper(), "/factures", recettes_.shown);

  actionRow_ = actionRow();
  filterRow_ = filterRow();
  new QVBoxLayout(this);
  // arrangement_ starts as none, so this first call is never skipped. It needs the QVBoxLayout
  // installed just above, which arrange casts to and fills.
  arrange(phone ? Arrangement::column : Arrangement::twoColumns);

  // The controller is shared and can outlive the screen; naming this as the context drops the
  // connections when the screen is destroyed.
  connect(&controller_->refreshFlag, &ObservableBase::changed, this, [this] { refreshAll(); });
  // The badge also follows its own list, so a change in pending expenses shows without waiting for
  // the refresh flag.
  connect(&controller_->depensesEnAttente, &ObservableBase::changed, this, [this] {
    const std::size_t pending = controller_->depensesEnAttente.size();
    badge_->setText(QString::number(pending));
    badge_->setVisible(pending > 0);
  });
  refreshAll();
}

void ComptabiliteScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Phones keep the single column chosen in the constructor, whatever their width.
  if (Platform::isPhone()) return;
  // Below this width the stock panel cannot sit beside the figures.
  arrange(width() < kTwoColumnsWidth ? Arrangement::column : Arrangement::twoColumns);
}

// Rebuilds the layouts around the same eight widgets: they are pulled back to the screen, the old
// layouts and scroll areas are discarded, and new ones adopt them. An unchanged arrangement
// returns at once, so resizing from 1200 to 1000 rebuilds nothing, while going from 900 to 899
// does.
void ComptabiliteScreen::arrange(Arrangement arrangement) {
  if (arrangement == arrangement_) return;
  arrangement_ = arrangement;
  auto* outer = static_cast<QVBoxLayout*>(layout());
  // Take every item out, keeping the widgets; the old scroll contents go.
  std::function<void(QLayout*)> empty = [&](QLayout* l) {
    // takeAt hands over ownership, so each item is deleted here; deleting a widget's item leaves
    // the widget itself alive.
    while (QLayoutItem* item = l->takeAt(0)) {
      // A nested layout is its own item, so it is emptied before the delete below destroys it.
      if (QLayout* inner = item->layout()) empty(inner);
      delete item;
    }
  };
  // This must come before the old scroll areas are deleted, or the widgets inside them would be
  // destroyed too.
  for (QWidget* w : std::initializer_list<QWidget*>{actionRow_, filterRow_, stats_, agendaPanel_,
                                                    presencePanel_, stock_, depenses_.panel,
                                                    recettes_.panel}) {
    w->setParent(this);
  }
  empty(outer);
  // Only direct children are taken, so a scroll area nested inside a panel is left alone.
  for (QScrollArea* area : findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
    area->deleteLater();
  }
  auto* header = new QVBoxLayout();
  header->setSpacing(0);
  header->addWidget(actionRow_);
  header->addSpacing(10);
  header->addWidget(filterRow_);
  auto* content = new QWidget();
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  list->addWidget(stats_);
  list->addSpacing(10);
  if (arrangement == Arrangement::column) {
    const bool phone = Platform::isPhone();
    // A phone gets 8 at the sides, 10 on top and nothing at the bottom; a narrow desktop window
    // gets 28, 20 and 10, as with two columns.
    outer->setContentsMargins(phone ? 8 : 28, phone ? 10 : 20, phone ? 8 : 28, phone ? 0 : 10);
    list->addWidget(agendaPanel_);
    list->addSpacing(10);
    list->addWidget(presencePanel_);
    list->addSpacing(10);
    list->addWidget(stock_);
  } else {
    outer->setContentsMargins(28, 20, 28, 10);
    auto* pair = new QHBoxLayout();
    pair->setSpacing(15);
    pair->addWidget(agendaPanel_, 1);
    pair->addWidget(presencePanel_, 1);
    list->addLayout(pair);
  }
  list->addSpacing(30);
  list->addWidget(depenses_.panel);
  list->addSpacing(30);
  list->addWidget(recettes_.panel);
  list->addSpacing(30);
  list->addStretch();
  // Qt hides a widget when its parent changes, so each one has to be shown again after the move.
  for (QWidget* w : std::initializer_list<QWidget*>{actionRow_, filterRow_, stats_, agendaPanel_,
                                                    presencePanel_, stock_, depenses_.panel,
                                                    recettes_.panel}) {
    w->show();
  }
  if (arrangement == Arrangement::column) {
    outer->setSpacing(0);
    // The header stays outside the scroll area, so the buttons and filters remain in view while
    // the figures scroll.
    outer->addLayout(header);
    outer->addSpacing(10);
    outer->addWidget(scrolling(content, this), 1);
    return;
  }
  auto* columns = new QHBoxLayout();
  columns->setSpacing(30);
  auto* left = new QVBoxLayout();
  left->setSpacing(0);
  left->addLayout(header);
  left->addSpacing(30);
  left->addWidget(scrolling(content, this), 1);
  // Stretch 2 against 1 gives this side about two thirds: at a width of 900, less 56 for margins
  // and 30 for spacing, 814 remain, or roughly 543 and 271, unless minimum sizes demand otherwise.
  columns->addLayout(left, 2);
  // The stock panel gets a scroll area of its own, so either side scrolls without moving the
  // other.
  auto* right = new QWidget();
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  rightColumn->addWidget(stock_);
  rightColumn->addStretch();
  columns->addWidget(scrolling(right, this), 1);
  outer->addLayout(columns, 1);
}

// Creates badge_, which refreshAll and the pending-expense handler write to, so the constructor
// calls this before either can run.
QWidget* ComptabiliteScreen::actionRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(7);
  badge_ = new QLabel();
  badge_->setObjectName(QStringLiteral("pendingBadge"));
  badge_->setAlignment(Qt::AlignCenter);
  QFont small = badge_->font();
  small.setPixelSize(11);
  badge_->setFont(small);
  badge_->setMinimumWidth(16);
  badge_->setStyleSheet(QStringLiteral(
      "QLabel { background: #F44336; color: white; border-radius: 8px; padding: 0px 4px; }"));
  // Measured from the small font, so a tight layout cannot squeeze the digits.
  badge_->setMinimumHeight(QFontMetrics(small).height());
  badge_->hide();
  const QColor dark(0x13, 0x13, 0x13);
  XButton* depenses = XButton::primary(
      [this] { openPage("/depenses"); }, QStringLiteral("Gestion depense"),
      {.endIcon = badge_,
       .height = 40,
       .startIcon = QIcon(AppIcons::tinted(QStringLiteral("assets/icons/money_off.svg"), dark,
                                           QSize(20, 20)))});
  depenses->setObjectName(QStringLiteral("gestionDepense"));
  XButton* factures = XButton::primary(
      [this] { openPage("/factures"); }, QStringLiteral("Factures / devis"),
      {.height = 40,
       .startIcon = QIcon(AppIcons::tinted(QStringLiteral("assets/icons/inventory.svg"), dark,
                                           QSize(20, 20)))});
  factures->setObjectName(QStringLiteral("facturesDevis"));
  layout->addWidget(depenses, 1);
  layout->addWidget(factures, 1);
  return row;
}

// Both filters store the choice in the controller before starting the reload, so provideData runs
// with the new value. The callbacks do not wait for the reload to finish.
QWidget* ComptabiliteScreen::filterRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(5);
  std::vector<DropDownItem<int>> items;
  for (const Period& p : controller_->periods) items.push_back(DropDownItem<int>::text(p.id, qs(p.label)));
  // Starts from the controller's current period, so a new screen on the same controller begins
  // with the earlier choice.
  auto* period = new XDropDownSimple<int>(
      std::move(items), controller_->selectedPeriod.value(), [this](const int& id) {
        // The loop only finds the label for the log; the selection below needs just the id.
        for (const Period& p : controller_->periods) {
          if (p.id == id) logLine(std::string("{id: ") + std::to_string(id) + ", label: " + std::string(p.label) + "}");
        }
        controller_->selectedPeriod.set(id);
        startDetached(controller_->provideData(), "provideData");
      });
  period->setObjectName(QStringLiteral("periode"));
  auto* picker = new SelectUserAccountNulable(
      [this](const UserAccount& user) {
        logLine("SelectUserAccount");
        controller_->selectedUser.set(user);
        startDetached(controller_->provideData(), "provideData");
      },
      users_, row);
  layout->addWidget(period, 1);
  layout->addWidget(picker, 1);
  return row;
}

// Builds a card with a title, a button leading to `route`, a dividing line and `content`, which
// the card's layout adopts. A height of 0 leaves the card to size itself.
QWidget* ComptabiliteScreen::panel(const QString& title, const std::string& route, QWidget* content,
                                   int height) {
  // A panel's card: corner radius 10 on a near-white fill.
  auto* card = new SurfaceBox({.fill = QColor(0xFD, 0xFD, 0xFE), .corners = Corners::all(10)}, this);
  // Drops the leading slash: "/depenses" gives "depensesPanel". A route without one would lose its
  // first letter.
  card->setObjectName(QString::fromStdString(route).mid(1) + QStringLiteral("Panel"));
  if (height > 0) card->setFixedHeight(height);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 8, 12, 10);
  column->setSpacing(6);
  auto* head = new QHBoxLayout();
  QLabel* name = textLabel(title, 13, QColor(0x13, 0x13, 0x13), QFont::DemiBold, card);
  name->setObjectName(QStringLiteral("panelTitle"));
  head->addWidget(name, 1);
  const QString more = XTextSearch::capitalised(QString::fromStdString(zelvora::tr("Voir plus")));
  // The route is captured by copy because callers pass literals, whose temporary string is gone
  // before any click.
  XButton* seeMore = XButton::secondary([this, route] { openPage(route); }, more);
  seeMore->setObjectName(QStringLiteral("voirPlus"));
  head->addWidget(seeMore);
  column->addLayout(head);
  column->addWidget(divider(card));
  column->addWidget(content, 1);
  return card;
}

QWidget* ComptabiliteScreen::presencePanel() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 4, 0, 0);
  row->setSpacing(10);
  // `count` refers to the member pointer itself, so a call both builds a tile and leaves present_
  // or absent_ pointing at its number for refreshAll.
  auto tile = [&](QColor fill, const QString& word, QLabel*& count) {
    auto* t = new SurfaceBox({.fill = fill, .corners = Corners::all(10)}, box);
    auto* column = new QVBoxLayout(t);
    column->setAlignment(Qt::AlignCenter);
    count = textLabel(QStringLiteral("0"), 30, QColor(0x13, 0x13, 0x13), QFont::Bold, t);
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumHeight(QFontMetrics(count->font()).height());
    QLabel* label = pageText(word, 13, QColor(0x13, 0x13, 0x13), t);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(count);
    column->addWidget(label);
    row->addWidget(t, 1);
  };
  QColor green(0x4C, 0xAF, 0x50);
  green.setAlphaF(0.15f);
  QColor red(0xFF, 0x52, 0x52);
  red.setAlphaF(0.15f);
  tile(green, QStringLiteral("Presents"), present_);
  present_->setObjectName(QStringLiteral("presents"));
  tile(red, QStringLiteral("Absents"), absent_);
  absent_->setObjectName(QStringLiteral("absents"));
  return box;
}

void ComptabiliteScreen::openPage(const std::string& route) {
  if (!router_) return;
  QPointer<ComptabiliteScreen> self(this);
  // The coroutine receives what it needs as parameters, which are copied into its frame; captures
  // would die with the lambda while the page is still open. The weak pointers do not keep the
  // screen or router alive, but the controller is held.
  auto run = [](QPointer<ComptabiliteScreen> self, QPointer<Router> router, std::string route,
                std::shared_ptr<ComptabiliteController> controller) -> QCoro::Task<> {
    const QVariant result = co_await router->pushAndWait(route);
    // The screen may be gone after the wait, and a page closed without a value, or with a null
    // one, leaves the figures as they are.
    if (!self || !result.isValid() || result.isNull()) co_return;
    co_await controller->provideData();
  };
  startDetached(run(self, router_, route, controller_), "open " + route);
}

void ComptabiliteScreen::refreshAgenda() {
  QLayout* layout = agenda_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater leaves the widget in place until the event loop runs, so it is hidden now to
      // keep it from showing among the new rows.
      w->hide();
      w->deleteLater();
    }
    // The item is separate from its widget, and the stretch added at the end of the last refresh
    // has no widget at all.
    delete item;
  }
  const auto& today = controller_->tachesDuJour.items();
  if (today.empty()) {
    layout->addWidget(new NoDataWidget(controller_.get(), agenda_));
    return;
  }
  const DateFormat format = getLocalFullFormatDateTime1();
  // A missing start or end is shown as the current time. One reading serves all rows, so a task
  // with neither shows the same moment twice.
  const DateTime now = Clock::now();
  // Shows at most the first two tasks in the controller's order: five give two rows, one gives
  // one.
  for (std::size_t i = 0; i < std::min<std::size_t>(today.size(), 2); ++i) {
    const Tache& t = today[i];
    auto* row = new QWidget(agenda_);
    row->setObjectName(QStringLiteral("tache"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    QLabel* label = textLabel(QString::fromStdString(t.label.value_or("")), 12,
                              QColor(0x13, 0x13, 0x13), QFont::Bold, row);
    // A long task name wraps beside its dates rather than widen the page.
    label->setWordWrap(true);
    h->addWidget(label, 1);
    auto* dates = new QVBoxLayout();
    dates->setSpacing(0);
    for (const auto& d : {t.startAt.value_or(now), t.endAt.value_or(now)}) {
      QLabel* date = textLabel(QString::fromStdString(format.format(d.toLocal())), 11,
                               QColor(0x60, 0x60, 0x60), QFont::Normal, row);
      date->setAlignment(Qt::AlignRight);
      date->setMinimumHeight(QFontMetrics(date->font()).height());
      dates->addWidget(date);
    }
    h->addLayout(dates);
    layout->addWidget(row);
    layout->addWidget(divider(agenda_));
  }
  // The cast holds because the constructor gives agenda_ a QVBoxLayout. The stretch keeps the rows
  // at the top.
  static_cast<QVBoxLayout*>(layout)->addStretch();
}

// Shows whatever the controller holds now and does not call provideData, so the first fill may be
// empty until a load finishes.
void ComptabiliteScreen::refreshAll() {
  const ComptabiliteController& c = *controller_;
  stats_->setCards(c.statCards.items());
  stock_->setData(c.stockStats.items(), c.equipements.items());
  refreshAgenda();
  present_->setText(QString::number(c.presentCount.value()));
  absent_->setText(QString::number(c.absentCount.value()));
  depenses_.records->setDepenses(c.depensesValidees.items());
  // The cast holds because the constructor stores a Switch here; the header declares a plain
  // QWidget since that class is local to this source.
  static_cast<Switch*>(depenses_.shown)->showEmpty(c.depensesValidees.empty());
  recettes_.records->setFactures(c.factures.value());
  static_cast<Switch*>(recettes_.shown)->showEmpty(c.factures.value().size() == 0);
  // Repeats the pending handler's work, because expenses already listed when the screen is built
  // send no change signal.
  badge_->setText(QString::number(c.depensesEnAttente.size()));
  badge_->setVisible(!c.depensesEnAttente.empty());
}

// Depends on the object name set in filterRow; with another name there, this returns null.
QWidget* ComptabiliteScreen::periodDropDown() const {
  return findChild<QWidget*>(QStringLiteral("periode"));
}

// Searches by type, so it relies on the screen holding a single picker.
SelectUserAccountNulable* ComptabiliteScreen::userPicker() const {
  return findChild<SelectUserAccountNulable*>();
}

}  // namespace zelvora
