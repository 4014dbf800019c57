/*
 * Builds the planning page and the form page on one shared TacheController. User input goes to the
 * controller, and its observables come back through bind callbacks that refill the card model, the
 * day strip, the calendar and the side form. The list page shows either the cards or the calendar,
 * chosen by showList. The form page has no route argument: it reads the task left in tacheEdit, so
 * that value must be set before the route is pushed.
 */
#include "presentation/gestion_taches/gestion_taches_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/list/record_rows.h"
#include "core/platform.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"
#include "presentation/gestion_taches/controllers/tache_controller.h"
#include "presentation/gestion_taches/tache_data_source.h"
#include "presentation/gestion_taches/widgets/day_strip.h"
#include "presentation/gestion_taches/widgets/tache_card.h"
#include "presentation/gestion_taches/widgets/tache_card_add.h"

namespace zelvora {
namespace {

// 365 days make 31,536,000 seconds; openCalendar applies it in both directions from now.
constexpr std::int64_t kYearSeconds = 365LL * 24 * 3600;

// Converts to local time before dropping the hour, because the day can differ: 23:30 UTC on 4 May
// is already 5 May at UTC+2.
QDate stripLocalDate(const DateTime& at) {
  const DateTimeFields f = at.toLocal().fields();
  return QDate(f.year, f.month, f.day);
}

}  // namespace

// Widgets are created first and observables bound last, because the bind callbacks use model_,
// strip_, switch_ and calendar_ without null checks. Keep that order when adding a binding.
GestionTacheScreen::GestionTacheScreen(std::shared_ptr<TacheController> controller, Router* router,
                                       QWidget* parent)
    : ListScreenOf(std::move(controller), router, parent) {
  // The parameter was moved into the base, so the pointer is taken from controller_. The lambdas
  // below capture this raw pointer and count on the controller living as long as the screen's
  // widgets.
  TacheController* c = controller_.get();
  auto* search = new XTextSearch([c](const QString& text) { c->searchTache(text); }, [] {},
                                 QStringLiteral("Rechercher une tache"));
  // Stays empty for a role without access, so the page then receives no "+" action.
  std::function<void()> plus;
  if (Routes::haveRoleAccess("/plannings")) {
    plus = [this] {
      // Puts a blank task in tacheEdit first; otherwise the form would open on the task edited
      // last.
      controller_->tacheEdit.set(Tache{});
      if (router_) router_->push("/plannings/create");
    };
  }
  model_ = makeRecordListModel<Tache>(this);
  setPage(new ListPage(c, model_, search, std::move(plus),
                       QStringLiteral("Nouvelle tache/ planning")),
          QStringLiteral("tachesList"), QStringLiteral("addTache"));
  page()->setFilterRow(buildFilterRow());

  QListView* cards = list();
  cards->setFrameShape(QFrame::NoFrame);
  TacheCard::Callbacks callbacks{
      .onDelete =
          [c](const Tache& t) {
            startDetached(c->deletedTache(t), "deletedTache");
            c->refreshApp();
            AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
          },
      .onEdit = [this](const Tache& t) { editTache(t); },
      .onChange = [c](const Tache& t) { startDetached(c->updateTache(t), "updateTache"); }};
  cards_ = new TacheCard(std::move(callbacks), "/plannings", this);
  cards_->installOn(cards);
  calendar_ = new PlanningCalendar;
  calendar_->setObjectName(QStringLiteral("planningCalendar"));
  // The source keeps references to these two controller lists rather than copies, so the calendar
  // sees their new content on the next reload.
  source_ = std::make_unique<TacheDataSource>(c->listTache, c->calendarResources);
  calendar_->setDataSource(source_.get());
  connect(calendar_, &PlanningCalendar::tapped, this,
          [c](const CalendarTap& tap) { c->calendarTapped(tap.date); });
  page()->setOtherView(calendar_);

  // Without a side panel nothing is bound here, and new tasks are entered on the form page
  // instead.
  if (page()->sidePanel()) {
    c->tacheSideForm.bind(this, [this](const Tache&) { rebuildSideForm(); });
  }
  // The cards follow listTacheDisplay, while the calendar reads the full listTache. Both have
  // their own binding, so a search or day filter narrows the cards alone.
  c->listTacheDisplay.bind(this, [this](const ObservableList<Tache>& shown) {
    model_->setRecords(shown.items());
    updateBody();
  });
  c->days.bind(this, [this](const ObservableList<DayEntry>& days) { strip_->setEntries(days.items()); });
  c->showList.bind(this, [this](bool showList) {
    // Prepares the calendar before updateBody brings it to the front, so it doesn't appear with
    // its former view or date.
    if (!showList) openCalendar();
    updateBody();
  });
  c->listTache.bind(this, [this](const ObservableList<Tache>&) { calendar_->reload(); });
  c->calendarResources.bind(this,
                            [this](const ObservableList<CalendarResource>&) { calendar_->reload(); });
  // Repaints the visible cards only; row heights are not computed again, so a change of height
  // needs doItemsLayout.
  c->refreshFlag.bind(this, [this](bool) { list()->viewport()->update(); });
}

// Members are destroyed before the QWidget base deletes its children. Left to its parent, the
// calendar would outlive source_ while still holding a pointer to it.
GestionTacheScreen::~GestionTacheScreen() {
  // The calendar reads the data source: it goes first.
  delete calendar_;
}

// Creates switch_ and strip_, which updateBody and the days binding rely on, so it must run before
// the observables are bound.
QWidget* GestionTacheScreen::buildFilterRow() {
  TacheController* c = controller_.get();
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  switch_ = new QToolButton;
  switch_->setObjectName(QStringLiteral("viewSwitch"));
  switch_->setAutoRaise(true);
  switch_->setFixedSize(44, 44);
  switch_->setIconSize(QSize(26, 26));
  connect(switch_, &QToolButton::clicked, this, [c] {
    // Only the observable changes here; its binding then swaps the body and the icon, so any other
    // code that sets showList has the same effect.
    c->showList.set(!c->showList.value());
    c->refreshApp();
  });
  h->addWidget(switch_, 0, Qt::AlignTop);

  strip_ = new DayStrip([c](const DayEntry& entry) {
    // The "all" entry passes no date, which lifts the day filter; other entries pass their local
    // calendar day.
    c->selectDay(entry.isAll() ? std::nullopt : std::optional<QDate>(stripLocalDate(entry.date)));
  });
  auto* stripScroll = new QScrollArea;
  stripScroll->setObjectName(QStringLiteral("dayStripScroll"));
  stripScroll->setWidget(strip_);
  // Lets the strip grow to the area's width, while the minimum width set in DayStrip::setEntries
  // makes a long strip scroll instead of shrink.
  stripScroll->setWidgetResizable(true);
  stripScroll->setFrameShape(QFrame::NoFrame);
  stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Phones swipe the strip.
  if (Platform::isPhone()) stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Desktop: room for the days and, under them, the scroll bar of a long strip.
  stripScroll->setFixedHeight(
      Platform::isPhone() ? 70 : 78 + stripScroll->horizontalScrollBar()->sizeHint().height());
  h->addWidget(stripScroll, 1);
  return row;
}

QWidget* GestionTacheScreen::currentBody() const { return page()->currentView(); }

// The button shows where a click leads, not what is on screen: the calendar icon and tooltip
// appear while the list is displayed, and the reverse.
void GestionTacheScreen::updateBody() {
  const bool showList = controller_->showList.value();
  switch_->setIcon(showList ? AppIcons::glyphIcon(Glyph::calendar, QColor(0x13, 0x13, 0x13), 26)
                            : QIcon(AppIcons::tinted(QStringLiteral("assets/icons/menu/checklist.svg"),
                                                     QColor(0x13, 0x13, 0x13), QSize(26, 26))));
  switch_->setToolTip(showList ? QStringLiteral("Calendrier") : QStringLiteral("Liste"));
  page()->showOtherView(!showList);
}

// Runs whenever showList reports false. The accent colour is read again here, so a changed
// personal colour is picked up at the next opening.
void GestionTacheScreen::openCalendar() {
  // Each opening starts on the controller's view and date.
  const DateTime now = Clock::now();
  calendar_->setNavigableRange(now.addSeconds(-kYearSeconds), now.addSeconds(kYearSeconds));
  calendar_->setAccentColor(PersonalColors::instance().primaryMainPers().toQColor());
  calendar_->setView(controller_->calendarView.value());
  calendar_->setDisplayDate(controller_->startDate.value());
  calendar_->setSelectedDate(controller_->startDate.value());
  calendar_->reload();
}

// Makes a new form for each value of tacheSideForm instead of updating the old one, so text typed
// in the former form is not carried over.
void GestionTacheScreen::rebuildSideForm() {
  TacheController* c = controller_.get();
  auto* form = new TacheCardAdd(c->tacheSideForm.value(), [c](const Tache& t) {
    startDetached(c->addNewTache(t, false), "addNewTache");
  });
  // The pane is narrow on small windows.
  form->setDatesStacked(true);
  form->layout()->setContentsMargins(2, 8, 2, 8);
  page()->setSideForm(form);
  // The pane is never narrower than its form: the list gives way first.
  if (QWidget* inside = form->parentWidget()) {
    // The parent exists only once setSideForm has placed the form, hence the order. A minimum hint
    // of 280 with a 16 pixel scroll bar gives 280 + 16 + 4 = 300, so the bar doesn't cover the
    // fields.
    page()->setSideMinimumWidth(inside->minimumSizeHint().width() +
                               QScrollBar().sizeHint().width() + 4);
  }
}

// The task travels through tacheEdit, not through the route, so it is set before the push. Without
// a router the value is set and no page opens.
void GestionTacheScreen::editTache(const Tache& tache) {
  controller_->tacheEdit.set(tache);
  if (router_) router_->push("/plannings/create");
}

AddTacheScreen::AddTacheScreen(std::shared_ptr<TacheController> controller)
    : FormScreen(std::move(controller)) {
  TacheController* c = controller_.get();
  auto* inside = new QWidget;
  auto* v = new QVBoxLayout(inside);
  v->setContentsMargins(12, 12, 12, 12);
  // The form takes the task's value once, at construction; a later change of tacheEdit doesn't
  // reach an open form through this code.
  form_ = new TacheCardAdd(c->tacheEdit.value(),
                           [c](const Tache& t) { startDetached(c->addNewTache(t), "addNewTache"); });
  // Centred, 1/2.7 of the width on desktops; all of it on phones.
  auto* row = new QHBoxLayout;
  if (Platform::isPhone()) {
    row->addWidget(form_, 1);
  } else {
    // The stretches 5, 6 and 5 give the form 6/16 of the row: about 600 of 1600 pixels, with 500
    // on each side, as long as its minimum width allows it.
    row->addStretch(5);
    row->addWidget(form_, 6);
    row->addStretch(5);
  }
  v->addLayout(row);
  // Takes up the spare height, so a short form stays at the top of the page.
  v->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inside);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
}

}  // namespace zelvora
